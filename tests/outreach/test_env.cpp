#include "store/test_cluster.h"

// The throwaway cluster of the tests that read and write a real database; started only
// by the first test that asks for it.
static ::testing::Environment* const kCluster = ::testing::AddGlobalTestEnvironment(new orbisk::testing::TestCluster);
