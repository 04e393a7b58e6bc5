/*
 * Starts a program with posix_spawn and keeps its pid as the one piece of state: a positive pid_
 * is a child not yet reaped, -1 means there is nothing to wait for. Wait and Ended both reap, so
 * whichever gets the status first resets pid_ and the other then finds nothing.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

extern char** environ;

ChildProcess::ChildProcess(const std::vector<std::string>& args, const std::string& output) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Stderr becomes a copy of descriptor 1, so this has to follow the open.
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    // argv counts the closing null too, so a size under 2 means no program was named.
    if (argv.size() < 2 || ::posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
}

ChildProcess::~ChildProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    // A killed child stays a zombie until it is reaped.
    Wait();
}

void ChildProcess::Signal(int sig) const {
    if (pid_ > 0) ::kill(pid_, sig);
}

int ChildProcess::Wait() {
    int status = 0;
    if (pid_ <= 0) return -1000;
    pid_t got = -1;
    do {
        // A signal handled in this process can interrupt the call with EINTR, which is not the
        // child's end.
        got = ::waitpid(pid_, &status, 0);
    } while (got < 0 && errno == EINTR);
    pid_ = -1;
    if (got < 0) return -1000;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

bool ChildProcess::Ended(int& code) {
    if (pid_ <= 0) return false;
    int status = 0;
    const pid_t got = ::waitpid(pid_, &status, WNOHANG);
    if (got != pid_) return false;
    pid_ = -1;
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return true;
}

bool WaitForFile(const std::string& path, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
