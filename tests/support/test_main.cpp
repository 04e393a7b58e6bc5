#include <gtest/gtest.h>

#include "engine/log.h"
#include "tests/support/expect_log.h"

// LeakSanitizer: what system libraries keep for the life of the process by
// design. SDL's video start-up opens the session bus, whose connection data
// libdbus never frees.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Keep test output readable: the log is captured, not printed.
    eng::Log::SetStderr(false);
    ExpectLog::InstallListener();
    return RUN_ALL_TESTS();
}
