/*
 * Turns a house-system id into its UI label key, and builds the note shown for a chart whose
 * houseFallback names a system: the localized note text with that system's label in place of
 * "{system}".
 */
#include "presentation/house_notes.h"

#include "i18n/strings.h"

namespace orbisk::presentation {

const char* houseSystemLabelKey(const std::string& id) {
  if (id == "koch") return "houseSystemKoch";
  if (id == "regiomontanus") return "houseSystemRegiomontanus";
  if (id == "porphyry") return "houseSystemPorphyry";
  if (id == "equal") return "houseSystemEqual";
  if (id == "whole-sign") return "houseSystemWholeSign";
  return "houseSystemPlacidus";
}

std::string houseFallbackNote(const chart::Chart& chart, std::string_view language) {
  if (chart.houseFallback.empty()) return "";
  std::string note = i18n::text(language, "houseFallbackNote");
  const std::string system = i18n::text(language, houseSystemLabelKey(chart.houseFallback));
  // Only the first "{system}" is replaced; 8 is the placeholder's length.
  if (const auto at = note.find("{system}"); at != std::string::npos) note.replace(at, 8, system);
  return note;
}

}  // namespace orbisk::presentation
