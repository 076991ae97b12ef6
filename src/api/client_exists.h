// Every command that names a client answers not_found when there is no such client,
// whether it reads (an empty history would hide the mistake) or writes (the database
// would refuse the row with a message of its own).
#pragma once

#include <string>

#include "api/commands.h"

namespace orbisk::api {

// Throws ApiError not_found "Client not found" when the practice, brought up to date,
// has no client `id`.
void requireClient(Services::State& state, const std::string& id);

}  // namespace orbisk::api
