/*
 * Writes the game's files through POSIX descriptors and turns failures into readable text. A
 * replacement goes to a temporary beside the target, is flushed, then renamed over it, so the old
 * content stays in place until the new is complete. Appends go straight to the file. Functions
 * that return a string use empty for "no problem"; those that return bool fill `error` when it is
 * given. Nothing here makes a missing parent folder on its own: MakeFolders has to run before a
 * write into a new one.
 */
#include "engine/own_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace eng::files {
namespace fs = std::filesystem;

namespace {
// Takes the error number as an argument because a close() in between may change errno.
std::string ErrnoText(const char* what, const std::string& path, int err) {
    return std::string(what) + " " + path + ": " + std::strerror(err);
}

// `faulted` (when given) is asked before each write; true fails it with errno set.
bool WriteAll(int fd, std::string_view bytes, const std::function<bool()>& faulted = nullptr) {
    size_t done = 0;
    while (done < bytes.size()) {
        // write() may take fewer bytes than asked: of 100, a first call that takes 60 leaves
        // `done` at 60 and the loop sends the other 40. An injected EINTR is retried like a real
        // one, and the hook is asked again.
        const ssize_t n = faulted && faulted() ? -1 : ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    return fs::path(path).parent_path().string();
}
}  // namespace

int OpenForWrite(const std::string& path, int flags) {
    // O_NOFOLLOW refuses a link only in the last part of the path. Mode 0600 applies only when the
    // call creates the file; an existing one keeps its mode.
    return ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0600);
}

std::string MakeFolders(const std::string& folder) {
    if (folder.empty()) return {};
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return {};
    // Parents are made first. For "a/b/" the parent comes out as "a/b", so the recursion makes
    // that, and the mkdir below then meets EEXIST.
    const std::string parent = fs::path(folder).lexically_normal().parent_path().string();
    if (!parent.empty() && parent != folder) {
        if (std::string why = MakeFolders(parent); !why.empty()) return why;
    }
    // EEXIST may also mean a plain file has the name, so the check after it decides.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return ErrnoText("cannot make", folder, errno);
    if (!fs::is_directory(folder, ec)) return folder + " is not a folder";
    return {};
}

std::string LinkRefusal(const std::string& path) {
    struct stat st {};
    // lstat looks at the link itself, where stat would follow it. A path that does not exist is no
    // refusal.
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        return path + " is a symbolic link: the game does not write through it";
    return {};
}

std::string TempPathOf(const std::string& path) {
    return path + ".tmp";
}

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* error,
                 const ReplaceHooks& hooks) {
    const std::string tmp = TempPathOf(path);
    // Fails with `why`, removing the temporary, or what open found in its
    // place (else every later write would fail on it); a link stays.
    const auto fail = [&](std::string why) {
        std::error_code ec;
        if (LinkRefusal(tmp).empty()) fs::remove(tmp, ec);
        if (error) *error = std::move(why);
        return false;
    };
    // The hook's answer for this step; true fails it, with errno set.
    const auto faulted = [&hooks](ReplaceStep step, const std::string& file) {
        const int e = hooks.fault ? hooks.fault(step, file) : 0;
        if (e != 0) errno = e;
        return e != 0;
    };
    // A planted link is left as it is: neither replaced nor removed.
    for (const auto& p : {path, tmp}) {
        if (std::string why = LinkRefusal(p); !why.empty()) {
            if (error) *error = std::move(why);
            return false;
        }
    }
    const int fd = faulted(ReplaceStep::Open, tmp) ? -1 : OpenForWrite(tmp, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0) return fail(ErrnoText("cannot create", tmp, errno));
    if (!WriteAll(fd, bytes, [&] { return faulted(ReplaceStep::Write, tmp); })) {
        // Kept before close(), which may overwrite errno.
        const int err = errno;
        ::close(fd);
        return fail(ErrnoText("cannot write", tmp, err));
    }
    if (faulted(ReplaceStep::Fsync, tmp) || ::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return fail(ErrnoText("cannot flush", tmp, err));
    }
    if (::close(fd) != 0) return fail(ErrnoText("cannot close", tmp, errno));
    if (hooks.beforeRename) hooks.beforeRename();
    if (faulted(ReplaceStep::Rename, path) || ::rename(tmp.c_str(), path.c_str()) != 0)
        return fail(ErrnoText("cannot replace", path, errno));
    // Makes the rename itself durable.
    const std::string folder = FolderOf(path);
    // A bare file name has an empty folder, hence ".". The new content is already in place here,
    // so a failure to open or sync the folder does not change the result.
    const int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool AppendFile(const std::string& path, std::string_view bytes, std::string* error) {
    const int fd = OpenForWrite(path, O_WRONLY | O_CREAT | O_APPEND);
    if (fd < 0) {
        if (error) *error = ErrnoText("cannot open", path, errno);
        return false;
    }
    // A failure part way leaves the bytes already written at the file's end.
    const bool ok = WriteAll(fd, bytes);
    const int err = errno;
    ::close(fd);
    if (!ok && error) *error = ErrnoText("cannot write", path, err);
    return ok;
}

std::string ForeignFolderProblem(const std::string& folder) {
    struct stat st {};
    // Follows links, so the answer is about the folder a link leads to. A folder that cannot be
    // examined, such as a missing one, reports no problem.
    if (::stat(folder.c_str(), &st) != 0) return {};
    if (!S_ISDIR(st.st_mode)) return folder + " is not a folder";
    if (st.st_uid != ::geteuid())
        return folder + " is owned by another user (" + std::to_string(st.st_uid) + ")";
    // Mode 0775 has the group write bit (0020) and is reported; 0755 passes.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return folder + " is writable by group or others (mode " + mode + ")";
    }
    return {};
}

}  // namespace eng::files
