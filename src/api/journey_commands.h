// The client journey as the api reads it from the practice: the client's sessions, its rows
// of the outreach list and its birth data, handed to reports::buildJourney.
#pragma once

#include <string>

#include "api/commands.h"
#include "chart/instant.h"
#include "reports/journey.h"

namespace orbisk::api {

struct ClientJourney {
  std::string clientName;
  reports::JourneyData data;
};

// Reads the client (not_found when it does not exist) and builds its journey at `now`.
// With `lookUpPlace`, a client without coordinates has its birth place looked up first
// (and stored when found); otherwise the stored row is used as it is.
ClientJourney loadClientJourney(Services::State& state, const std::string& clientId, chart::Instant now,
                                const std::string& language, bool lookUpPlace);

}  // namespace orbisk::api
