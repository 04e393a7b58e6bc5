/*
 * Matches logged errors against what a test announced. Observe counts an error-level entry on each
 * announcement it matches and otherwise keeps it as unannounced; Listener clears this state when a
 * test starts and turns what is left into a failure when it ends. Observe, Listener and the
 * ExpectLog handles share one State behind its mutex. An announcement made before OnTestStart is
 * dropped there, so it has to be made from SetUp onwards.
 */
#include "tests/support/expect_log.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "engine/log.h"

struct Announcement {
    std::vector<std::string> texts;
    bool whole = false;
    int count = 0;
    bool Matches(const std::string& line) const {
        for (auto& t : texts)
            if (whole ? line == t : line.find(t) != std::string::npos) return true;
        return false;
    }
};

namespace {
constexpr size_t kShown = 8;

struct State {
    std::mutex mutex;
    bool inTest = false;
    // Shared with the ExpectLog handles, so Count still works on a handle after this list is
    // cleared.
    std::vector<std::shared_ptr<Announcement>> announced;
    std::vector<std::string> unannounced;  // the first few, for the message
    size_t unannouncedCount = 0;
};
State& S() {
    static State s;
    return s;
}

void Observe(const eng::LogEntry& e) {
    if (e.level != eng::LogLevel::Error && e.level != eng::LogLevel::Exception) return;
    // The publishing layer's channel callbacks log at error level by design
    // in every run that boots the game (README, "Error lines ... by design").
    if (e.level == eng::LogLevel::Error && e.message.rfind("[Pub] invoke ", 0) == 0) return;
    auto& s = S();
    std::lock_guard lock(s.mutex);
    if (!s.inTest) return;
    bool matched = false;
    // No early exit: one line counts on each announcement it matches, so overlapping ones all see
    // it.
    for (auto& a : s.announced)
        if (a->Matches(e.message)) {
            ++a->count;
            matched = true;
        }
    if (matched) return;
    ++s.unannouncedCount;
    // With 10 stray lines the first 8 are kept while the count goes on to 10; that difference adds
    // the "..." to the message.
    if (s.unannounced.size() < kShown)
        s.unannounced.push_back(std::string("[") + eng::LogLevelName(e.level) + "] " + e.message);
}

class Listener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        auto& s = S();
        std::lock_guard lock(s.mutex);
        s.inTest = true;
        s.announced.clear();
        s.unannounced.clear();
        s.unannouncedCount = 0;
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::vector<std::string> lines;
        size_t count = 0;
        {
            auto& s = S();
            std::lock_guard lock(s.mutex);
            s.inTest = false;
            s.announced.clear();
            // The lines are taken out under the lock and reported after it is released, so an
            // error logged during the report cannot deadlock in Observe.
            lines.swap(s.unannounced);
            count = s.unannouncedCount;
        }
        if (count == 0) return;
        std::string msg = "the test logged " + std::to_string(count) +
                          " error-level line(s) it did not announce with ExpectLog:";
        for (auto& l : lines) msg += "\n  " + l;
        if (count > lines.size()) msg += "\n  ...";
        ADD_FAILURE() << msg;
    }
};
}  // namespace

ExpectLog::ExpectLog(std::vector<std::string> texts, bool whole)
    : announcement_(std::make_shared<Announcement>()) {
    announcement_->texts = std::move(texts);
    announcement_->whole = whole;
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.announced.push_back(announcement_);
}
ExpectLog::ExpectLog(std::string text) : ExpectLog(std::vector<std::string>{std::move(text)}, false) {}
ExpectLog::ExpectLog(std::initializer_list<std::string> texts)
    : ExpectLog(std::vector<std::string>(texts), false) {}
ExpectLog ExpectLog::Line(std::string whole) {
    return ExpectLog(std::vector<std::string>{std::move(whole)}, true);
}

int ExpectLog::Count() const {
    std::lock_guard lock(S().mutex);
    return announcement_->count;
}

void ExpectLog::InstallListener() {
    eng::Log::SetObserver(Observe);
    // Appended after the printer: end events run in reverse order, so the
    // failure is added before the test's result is printed.
    ::testing::UnitTest::GetInstance()->listeners().Append(new Listener);
}
ExpectLog ExpectLog::GameTraces() {
    // Whole lines, because "load" as a part would also excuse a line such as "couldn't be loaded".
    return ExpectLog(std::vector<std::string>{"load", "savebattle", "battleload", "死亡  ", "Pause success"},
                     true);
}
