#include <cstdlib>

#include "store/test_cluster.h"

namespace {
// The shared throwaway cluster, and no test ever touches the user's real keyring.
struct ApiTestEnvironment : orbisk::testing::TestCluster {
  void SetUp() override { ::setenv("ORBISK_NO_KEYRING", "1", 1); }
};
::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ApiTestEnvironment);
}  // namespace
