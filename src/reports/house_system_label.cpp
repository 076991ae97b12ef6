/*
 * Maps a house-system id to the string-table key of its label; any unrecognised id, including
 * empty, falls back to Placidus.
 */
#include "reports/chart_report.h"

namespace orbisk::reports {

const char* houseSystemLabelKey(const std::string& id) {
  if (id == "koch") return "houseSystemKoch";
  if (id == "regiomontanus") return "houseSystemRegiomontanus";
  if (id == "porphyry") return "houseSystemPorphyry";
  if (id == "equal") return "houseSystemEqual";
  if (id == "whole-sign") return "houseSystemWholeSign";
  // Every id not matched above lands here, so the default and a misspelt id look the same.
  return "houseSystemPlacidus";
}

}  // namespace orbisk::reports
