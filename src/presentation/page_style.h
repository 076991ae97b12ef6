// The journal look shared by the printed pages (chart report, receipt): the font stacks
// and the page colours, named for their role on the page.
#pragma once

#include "presentation/palette.h"

namespace orbisk::presentation::page_style {

inline constexpr const char* SERIF = "Georgia, 'Times New Roman', serif";
inline constexpr const char* SANS = "Helvetica, Arial, sans-serif";

inline constexpr const char* PAPER = palette::PAPER_BG;
inline constexpr const char* INK = palette::INK_PRIMARY;          // titles and table text
inline constexpr const char* SECONDARY = palette::INK_SECONDARY;  // secondary text
inline constexpr const char* ACCENT = palette::SAGE_PRIMARY;      // headings
inline constexpr const char* WARM = palette::CLAY_WARM;
inline constexpr const char* RULE = palette::BORDER_FINE;  // rules

}  // namespace orbisk::presentation::page_style
