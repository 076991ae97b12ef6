#include "api/client_exists.h"

#include "api/api_error.h"
#include "workspace/clients.h"

namespace orbisk::api {

void requireClient(store::Database& db, const std::string& id) {
  if (workspace::findClient(db, id).is_null()) throw ApiError(ErrorCode::notFound, "Client not found");
}

}  // namespace orbisk::api
