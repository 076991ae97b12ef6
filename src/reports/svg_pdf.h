// Page drawings (1240 x 1754 units, the A4 proportion) as the pages of a vector A4 PDF.
#pragma once

#include <string>
#include <vector>

namespace orbisk::reports {

// librsvg draws the page onto a cairo PDF surface, so text stays text and the fonts used
// are embedded as subsets. Throws std::runtime_error ("svg rasterize failed") when the
// drawing cannot be rendered.
std::string svgToPdf(const std::vector<std::string>& pages);
inline std::string svgToPdf(const std::string& svg) { return svgToPdf(std::vector<std::string>{svg}); }

// `prefix` + `text` with each run of other than ASCII letters, digits and "_" as one "_",
// trimmed of "_" (`fallback` when nothing is left) + ".pdf".
std::string pdfFileName(const std::string& prefix, const std::string& text, const std::string& fallback);

}  // namespace orbisk::reports
