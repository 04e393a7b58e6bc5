#pragma once
// A bare engine (no game) with the SDK stand-ins installed, stepped by hand,
// for the other channels' glue and ad adapters; helpers to play the SDK's
// side of a Java proxy and to read the log.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/java_bridge.h"
#include "engine/runtime/harness.h"
#include "platform/install.h"
#include "platform/sdk_script.h"
#include "tests/support/expect_log.h"

namespace chantest {

inline eng::HarnessOptions Bare() {
    platform::InstallStandIns();
    eng::HarnessOptions o;
    o.start = [] {};
    return o;
}

// Calls a proxy's Java method from a Java thread, as the SDK would.
template <class... A>
eng::java::Value CallFromJava(const eng::java::ObjectRef& proxy, const std::string& method, A... args) {
    eng::java::Value out;
    eng::java::RunOnJavaThread([&] { out = eng::java::Value(proxy).Call(method, args...); });
    return out;
}

inline int CountLines(eng::Harness& h, const std::string& text) {
    int n = 0;
    for (const auto& l : h.LogLines())
        if (l.find(text) != std::string::npos) n++;
    return n;
}

}  // namespace chantest
