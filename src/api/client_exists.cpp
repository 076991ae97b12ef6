/*
 * Syncs the in-memory practice before checking, so clients written since its last read are found.
 */
#include "api/client_exists.h"

#include "api/api_error.h"

namespace orbisk::api {

void requireClient(Services::State& state, const std::string& id) {
  state.syncPractice();
  if (!state.practice->findClient(id)) throw ApiError(ErrorCode::notFound, "Client not found");
}

}  // namespace orbisk::api
