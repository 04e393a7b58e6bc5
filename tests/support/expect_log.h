#pragma once
// Error-level log lines a test means to cause. A test that logs an error or
// an exception it did not announce fails at its end, naming the lines:
//
//   ExpectLog missing("couldn't be loaded");
//   ... the code under test ...
//   EXPECT_TRUE(missing.Seen());
//
// An announcement holds from where it is made to the end of the test
// (TearDown included) and matches every line that contains one of its texts
// (or, made with Line, that is exactly that text). A fixture may announce in
// SetUp the lines every case of it writes by design.
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class ExpectLog {
  public:
    explicit ExpectLog(std::string text);
    ExpectLog(std::initializer_list<std::string> texts);
    // Lines that are exactly `whole` (for short lines such as "load").
    static ExpectLog Line(std::string whole);
    // The error-level lines the game writes by design (the README lists
    // them): "load" after reading its progress, "savebattle" after saving a
    // battle, "battleload" after reading one back, "死亡  " when a run ends,
    // "Pause success" at a pause (and so at every orderly end of a run).
    // (The publishing layer's "[Pub] invoke ..." lines, written by every
    // start, need no announcement.)
    static ExpectLog GameTraces();

    // Error-level lines that matched since the announcement.
    int Count() const;
    bool Seen() const { return Count() > 0; }

    // Installs the end-of-test check (the tests' main does this).
    static void InstallListener();

  private:
    ExpectLog(std::vector<std::string> texts, bool whole);
    std::shared_ptr<struct Announcement> announcement_;
};
