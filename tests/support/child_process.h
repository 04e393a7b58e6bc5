#pragma once
// A program run as a process of its own (the built game, a tool), with its
// output in a file; killed when the handle goes.
#include <sys/types.h>

#include <string>
#include <vector>

class ChildProcess {
  public:
    // Starts `argv[0]` with the rest as its arguments; stdout and stderr go
    // to `output`. running() is false when it could not be started.
    ChildProcess(const std::vector<std::string>& argv, const std::string& output);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool running() const { return pid_ > 0; }
    void Signal(int sig) const;
    // Waits for the end: the exit code, or minus the signal that ended it
    // (-1000 when there is nothing to wait for).
    int Wait();
    // Whether it has ended (then `code` is what Wait would give); never waits.
    bool Ended(int& code);

  private:
    pid_t pid_ = -1;
};

// Whether `path` exists within `seconds` of real time.
bool WaitForFile(const std::string& path, double seconds);
