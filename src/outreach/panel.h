// The dashboard's outreach panel as the page draws it: the grouped rows with every text
// already in the UI language (dates, countdown chips, profection line, value) and the
// WhatsApp link of each row whose client has a phone.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "outreach/opportunities.h"

namespace orbisk::outreach {

struct PanelSettings {
  std::string language = "en";
  std::string numberLocale = "en-US";  // the system's number format, for the value
  std::string astrologerName;          // the WhatsApp signature
};

// `groups`: the ones shown; `currencies`: the currency of each one's value (groupCurrencies).
nlohmann::json panelJson(std::span<const OpportunityGroup> groups, std::span<const std::string> currencies,
                         std::int64_t now, const PanelSettings& settings);

}  // namespace orbisk::outreach
