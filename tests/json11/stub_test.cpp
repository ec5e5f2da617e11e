/*
 * Checks that json11_stub, declared here by hand, returns 1.
 */
#include <gtest/gtest.h>
int json11_stub();
TEST(Stub, Works) { EXPECT_EQ(json11_stub(), 1); }
