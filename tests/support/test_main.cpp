#include <gtest/gtest.h>

#include "engine/log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Keep test output readable: the log is captured, not printed.
    eng::Log::SetStderr(false);
    return RUN_ALL_TESTS();
}
