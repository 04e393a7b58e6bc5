#pragma once
// What the scripted stand-ins of the other channels' SDKs (Xiaomi, Huawei,
// OPPO, Honor) answer, and what they were asked. A test queues answers per
// key ("mi.reward.load": "ad", "error", ...); each SDK call takes the next
// one, or the stand-in's usual answer when none is queued. Every call is
// written to a journal as one line ("mi.reward.load unit=R1").
//
// The stand-ins answer the way the SDKs do: never inside the call that
// asked, but on a Java thread of their own, in the next drain of the main
// thread's queue (or `seconds` later on the engine's clock).
#include <functional>
#include <string>
#include <vector>

#include "engine/java_bridge.h"

namespace platform {

class SdkScript {
  public:
    static void Push(const std::string& key, const std::vector<std::string>& answers);
    // The next queued answer of `key`, else `usual`.
    static std::string Next(const std::string& key, const std::string& usual);

    static void Record(const std::string& line);
    // Journal lines that start with `prefix` (all when empty), in order.
    static std::vector<std::string> Calls(const std::string& prefix = "");
    static int Count(const std::string& prefix) { return static_cast<int>(Calls(prefix).size()); }

    // Runs `fn` on a Java thread at the next drain (or `seconds` later).
    static void AnswerLater(std::function<void()> fn, double seconds = 0);

    static void Reset();
};

// Small pieces the stand-ins build their classes of, and the bridge's names
// they use (`using namespace standin;` in a stand-in's source).
namespace standin {
using eng::java::Args;
using eng::java::ClassDef;
using eng::java::ObjectRef;
using eng::java::Registry;
using eng::java::Value;

// A builder's setter: keeps its argument in `field` and returns the builder.
eng::java::Method Setter(std::string field);
// A setter that returns nothing.
eng::java::Method Store(std::string field);
// Returns `field`.
eng::java::Method Getter(std::string field);
// Argument `i`, or null.
eng::java::Value Arg(const eng::java::Args& a, size_t i);
}  // namespace standin

}  // namespace platform
