#include "store/test_cluster.h"

// Registered before gtest_main runs the tests; gtest owns and deletes it.
static ::testing::Environment* const kCluster = ::testing::AddGlobalTestEnvironment(new orbisk::testing::TestCluster);
