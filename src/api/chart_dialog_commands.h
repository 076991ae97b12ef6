// The chart dialog's calls: the whole dialog in one answer, and the prompts of its
// Interpret actions (askModel's chart kinds), each built from the view the arguments name.
#pragma once

#include <string>

#include "ai/model_request.h"
#include "api/commands.h"

namespace orbisk::api {

// chartDialog, secondPersonChoices, signForecastDialog
void registerChartDialogCommands(CommandTable& table, Services& services);

// askModel's chart kinds: chartElement {focus}, chartSynthesis, chartProfection and
// chartPanel {panelKind}, each with `view`, the arguments of chartView. The page names
// the element or the panel; the data sent comes from the core's own view.
ai::ModelRequest chartPrompt(Services::State& state, const std::string& kind, const Json& args,
                             const std::string& language);

}  // namespace orbisk::api
