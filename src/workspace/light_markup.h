// The small markup the model texts are written in (headings, bullets, numbered items,
// rules, bold and italic), parsed into a document tree. The page renders the tree as
// elements; no markup text is ever handed to the page as HTML.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace orbisk::workspace {

using Json = nlohmann::json;

// One block per line of `text`, as a JSON array:
//   {"type":"heading","level":1|2|3,"spans":[...]}   "# ", "## ", "### "
//   {"type":"bullet","spans":[...]}                   "* " or "- "
//   {"type":"numbered","number":"12","spans":[...]}   "12. "
//   {"type":"rule"}                                   "---" or "***"
//   {"type":"paragraph","spans":[...]}                any other line, untrimmed
//   {"type":"gap"}                                    an empty line
// A span is {"text":..., "style":"plain"|"bold"|"italic"}: **bold**, *italic*, markers removed.
Json parseLightMarkup(std::string_view text);

// The inline part alone: plain, **bold** and *italic* runs. An unclosed marker stays text.
Json parseInlineMarkup(std::string_view text);

}  // namespace orbisk::workspace
