// The journal look shared by the printed pages (chart report, receipt): the font stacks
// and the page colours.
#pragma once

namespace orbisk::chart::page_style {

inline constexpr const char* SERIF = "Georgia, 'Times New Roman', serif";
inline constexpr const char* SANS = "Helvetica, Arial, sans-serif";

inline constexpr const char* PAPER = "#FAF8F5";
inline constexpr const char* INK = "#1D2320";        // titles and table text
inline constexpr const char* SECONDARY = "#5C6460";  // secondary text
inline constexpr const char* ACCENT = "#4A5C50";     // headings
inline constexpr const char* WARM = "#C99A75";
inline constexpr const char* RULE = "#E3DFD5";       // rules

}  // namespace orbisk::chart::page_style
