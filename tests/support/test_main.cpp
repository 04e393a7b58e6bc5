#include <gtest/gtest.h>

#include "engine/log.h"
#include "tests/support/expect_log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Keep test output readable: the log is captured, not printed.
    eng::Log::SetStderr(false);
    ExpectLog::InstallListener();
    return RUN_ALL_TESTS();
}
