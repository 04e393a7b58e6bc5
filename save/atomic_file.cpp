/*
 * Reads save files whole, replaces them by way of a temporary file, and moves aside or deletes
 * them. WriteFileAtomic runs WriteAndReplace, which has the engine write the new content and call
 * back just before the rename, where the old file may be linked as the backup; the outcome then
 * goes to ReportSaveOutcome. The set of known-good paths in State decides about the backup:
 * MarkKnownGood adds to it, SetAside and DeleteWithCompanions take from it. One non-recursive
 * mutex guards State, so callbacks are copied out under it and run after it is released.
 */
#include "save/atomic_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string_view>

#include "core/singleton.h"
#include "engine/own_files.h"
#include "save/save_failures.h"

namespace save {
namespace fs = std::filesystem;

namespace {

struct State {
    std::mutex mutex;
    std::set<std::string> knownGood;
    std::function<void(const std::string&)> beforeRename;
    SaveFault fault;
};

State& S() {
    static State s;
    // Registered on first use. The hook calls S() itself, but only at a later reset, when this
    // initialisation is over and cannot be re-entered.
    static const bool hooked = [] {
        SingletonRegistry::AddResetHook([] {
            std::lock_guard lock(S().mutex);
            S().knownGood.clear();
            S().beforeRename = nullptr;
            S().fault = nullptr;
        });
        return true;
    }();
    (void)hooked;
    return s;
}

// The installed fault's answer for this step (0: go on), with errno set.
int Fault(SaveStep step, const std::string& file) {
    SaveFault fault;
    {
        std::lock_guard lock(S().mutex);
        fault = S().fault;
    }
    if (!fault) return 0;
    const int e = fault(step, file);
    // Callers build their message from errno, so an injected failure has to set it as a real
    // system call would.
    if (e != 0) errno = e;
    return e;
}

// Removes a file; false (errno set) when it could not be removed. A missing
// file counts as removed.
bool RemoveFile(const std::string& file) {
    if (Fault(SaveStep::Unlink, file) != 0) return false;
    return ::unlink(file.c_str()) == 0 || errno == ENOENT;
}

// Reads errno as it stands, so call it directly after the failing call.
std::string ErrnoText(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// The engine has no counterpart to Unlink; that step is asked about in RemoveFile.
SaveStep StepOf(eng::files::ReplaceStep step) {
    switch (step) {
        case eng::files::ReplaceStep::Open:
            return SaveStep::Open;
        case eng::files::ReplaceStep::Write:
            return SaveStep::Write;
        case eng::files::ReplaceStep::Fsync:
            return SaveStep::Fsync;
        case eng::files::ReplaceStep::Rename:
            break;
    }
    return SaveStep::Rename;
}

// Keeps the current good file as the backup. Best effort: a backup that
// cannot be made must not stop the save itself.
void KeepBackup(const std::string& path) {
    const std::string bak = BakPathOf(path);
    std::error_code ec;
    // link() fails on a name that exists, so the old backup goes first. The good file is still at
    // `path` meanwhile.
    RemoveFile(bak);
    // Both names now share one file. The later rename gives `path` a new file and leaves the old
    // content under the backup name.
    if (::link(path.c_str(), bak.c_str()) == 0) return;
    // Reached where hard links are not supported, for instance; the error in `ec` is deliberately
    // not looked at.
    fs::copy_file(path, bak, fs::copy_options::overwrite_existing, ec);
}

}  // namespace

std::string TmpPathOf(const std::string& path) {
    return eng::files::TempPathOf(path);
}
std::string BakPathOf(const std::string& path) {
    return path + ".bak";
}

FileRead ReadWholeFile(const std::string& path) {
    FileRead r;
    std::error_code ec;
    const auto st = fs::status(path, ec);
    if (ec || st.type() == fs::file_type::not_found) {
        // Only "no such file" counts as Missing. Another error, such as a folder that may not be
        // searched, gives Unreadable, so that a save that may well exist is not taken for absent.
        if (ec && ec != std::errc::no_such_file_or_directory) {
            r.status = FileReadStatus::Unreadable;
            r.error = path + ": " + ec.message();
        } else {
            r.status = FileReadStatus::Missing;
            r.error = "Could not find file \"" + path + "\"";
        }
        return r;
    }
    if (st.type() != fs::file_type::regular) {
        r.status = FileReadStatus::Unreadable;
        r.error = path + " is not a regular file";
        return r;
    }
    const auto size = fs::file_size(path, ec);
    // Checked before the buffer is sized, so a huge file costs no memory. The limit is 16 * 1024 *
    // 1024 = 16777216 bytes, and a file of exactly that size is still accepted.
    if (ec || size > kMaxSaveFileBytes) {
        r.status = FileReadStatus::Unreadable;
        r.error = ec ? path + ": " + ec.message() : path + " is too large for a save file";
        return r;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        r.status = FileReadStatus::Unreadable;
        r.error = ErrnoText("cannot open", path);
        return r;
    }
    r.bytes.resize(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(r.bytes.data()), static_cast<std::streamsize>(r.bytes.size()));
    // A file that shrank after it was measured comes up short here, and the partial bytes are
    // dropped. An empty file passes as Ok with no bytes.
    if (in.gcount() != static_cast<std::streamsize>(r.bytes.size())) {
        r.status = FileReadStatus::Unreadable;
        r.error = "cannot read " + path;
        r.bytes.clear();
        return r;
    }
    r.status = FileReadStatus::Ok;
    return r;
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

static bool WriteAndReplace(const std::string& path, std::span<const uint8_t> bytes, std::string* error) {
    // An empty string from MakeFolders means success.
    if (std::string why = eng::files::MakeFolders(fs::path(path).parent_path().string()); !why.empty()) {
        if (error) *error = why;
        return false;
    }
    // The engine's replace (which leaves a planted link, and whatever it
    // points at, as they are), with the backup made just before the rename.
    eng::files::ReplaceHooks hooks;
    hooks.fault = [](eng::files::ReplaceStep step, const std::string& file) {
        return Fault(StepOf(step), file);
    };
    hooks.beforeRename = [&path] {
        std::function<void(const std::string&)> hook;
        {
            std::lock_guard lock(S().mutex);
            hook = S().beforeRename;
        }
        if (hook) hook(path);
        std::error_code ec;
        // Without the known-good mark an existing backup stays untouched. For example, the first
        // save over a file never loaded makes no backup, but the second save keeps the first one's
        // file.
        if (IsKnownGood(path) && fs::is_regular_file(path, ec)) KeepBackup(path);
    };
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!eng::files::ReplaceFile(path, text, error, hooks)) return false;
    // Marked only after the replace succeeded; a failed write leaves the mark as it was, since the
    // old file is still in place.
    MarkKnownGood(path);
    return true;
}

bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes, std::string* error) {
    // A local string, so that the reason is reported even when the caller passes no `error`.
    std::string why;
    const bool ok = WriteAndReplace(path, bytes, &why);
    ReportSaveOutcome(path, ok, why);
    if (error) *error = why;
    return ok;
}

std::string SetAside(const std::string& path, std::string* error) {
    for (int n = 1; n < 1000; ++n) {
        const std::string target = path + ".bad" + (n == 1 ? std::string() : "." + std::to_string(n));
        // link() refuses a name that is taken, so nothing is ever replaced.
        if (::link(path.c_str(), target.c_str()) == 0) {
            ::unlink(path.c_str());
            std::lock_guard lock(S().mutex);
            // Whatever appears at `path` next must be loaded or written by this process before it
            // can become a backup.
            S().knownGood.erase(path);
            return target;
        }
        if (errno == EEXIST) continue;
        // No hard links here: a rename to a name checked free.
        std::error_code ec;
        // rename() would silently replace an existing target, unlike link(), hence the check
        // first.
        if (fs::exists(target, ec)) continue;
        if (::rename(path.c_str(), target.c_str()) == 0) {
            std::lock_guard lock(S().mutex);
            S().knownGood.erase(path);
            return target;
        }
        if (error) *error = ErrnoText("cannot set aside", path);
        return {};
    }
    if (error) *error = "cannot set aside " + path + ": every name is taken";
    return {};
}

void MarkKnownGood(const std::string& path) {
    std::lock_guard lock(S().mutex);
    S().knownGood.insert(path);
}

bool IsKnownGood(const std::string& path) {
    std::lock_guard lock(S().mutex);
    return S().knownGood.count(path) != 0;
}

void DeleteWithCompanions(const std::string& path) {
    for (const auto& p : {path, TmpPathOf(path), BakPathOf(path)}) RemoveFile(p);
    ForgetSaveFailure(path);
    // Locked only after the removals, because RemoveFile goes through Fault, which takes the same
    // mutex.
    std::lock_guard lock(S().mutex);
    S().knownGood.erase(path);
}

const char* SaveStepName(SaveStep step) {
    switch (step) {
        case SaveStep::Open:
            return "open";
        case SaveStep::Write:
            return "write";
        case SaveStep::Fsync:
            return "fsync";
        case SaveStep::Rename:
            return "rename";
        case SaveStep::Unlink:
            return "unlink";
    }
    return "?";
}

void SetSaveFault(SaveFault fault) {
    std::lock_guard lock(S().mutex);
    S().fault = std::move(fault);
}

void SetBeforeRenameHook(std::function<void(const std::string& path)> hook) {
    std::lock_guard lock(S().mutex);
    S().beforeRename = std::move(hook);
}

}  // namespace save
