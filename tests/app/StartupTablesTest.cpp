#include <gtest/gtest.h>

#include "app/StartupTables.h"

namespace {

// The library ships as a release build: debug aids stay off unless a test turns them on.
TEST(StartupTables, ReleaseFlagIsSetAtLoad) {
    EXPECT_EQ(g_release, 1);
}

}  // namespace
