/*
 * Keeps one queue of scripted answers per key and a journal of calls, both in a single
 * process-wide state behind one mutex. Push fills a queue and Next takes from its front, while
 * Record and Calls write and read the journal. The standin functions build bridge methods that
 * work on the fields of the object they are called on.
 */
#include "platform/sdk_script.h"

#include <deque>
#include <map>
#include <mutex>

#include "engine/dispatch.h"
#include "engine/java_bridge.h"

namespace platform {
namespace {
struct State {
    std::mutex m;
    std::map<std::string, std::deque<std::string>> answers;
    std::vector<std::string> journal;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

void SdkScript::Push(const std::string& key, const std::vector<std::string>& answers) {
    auto& s = S();
    std::lock_guard lock(s.m);
    for (const auto& a : answers) s.answers[key].push_back(a);
}

std::string SdkScript::Next(const std::string& key, const std::string& usual) {
    auto& s = S();
    std::lock_guard lock(s.m);
    auto it = s.answers.find(key);
    // A queue that has run dry stays in the map, so both cases mean that nothing is scripted.
    if (it == s.answers.end() || it->second.empty()) return usual;
    std::string a = it->second.front();
    it->second.pop_front();
    return a;
}

void SdkScript::Record(const std::string& line) {
    auto& s = S();
    std::lock_guard lock(s.m);
    s.journal.push_back(line);
}

std::vector<std::string> SdkScript::Calls(const std::string& prefix) {
    auto& s = S();
    std::lock_guard lock(s.m);
    std::vector<std::string> out;
    for (const auto& l : s.journal)
        if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
    return out;
}

// Two steps: the dispatcher waits on the main thread, then hands `fn` to a Java thread.
void SdkScript::AnswerLater(std::function<void()> fn, double seconds) {
    eng::MainThreadDispatcher::RunAfter(seconds, [fn = std::move(fn)] { eng::java::RunOnJavaThread(fn); });
}

void SdkScript::Reset() {
    auto& s = S();
    std::lock_guard lock(s.m);
    s.answers.clear();
    s.journal.clear();
}

namespace standin {
using eng::java::Args;
using eng::java::ObjectRef;
using eng::java::Value;

eng::java::Method Setter(std::string field) {
    // `field` is captured by value because the method outlives this call.
    return [field](const ObjectRef& self, const Args& a) {
        self->Set(field, Arg(a, 0));
        return Value(self);
    };
}
eng::java::Method Store(std::string field) {
    return [field](const ObjectRef& self, const Args& a) {
        self->Set(field, Arg(a, 0));
        return Value();
    };
}
eng::java::Method Getter(std::string field) {
    return [field](const ObjectRef& self, const Args&) { return self->Get(field); };
}
Value Arg(const Args& a, size_t i) {
    return i < a.size() ? a[i] : Value();
}
}  // namespace standin

}  // namespace platform
