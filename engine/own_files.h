#pragma once
// How the game writes its own files (the data and platform folders): never
// through a symbolic link someone planted there, new files readable by this
// user only (0600), new folders 0700, and a whole file replaced by writing
// "<path>.tmp", flushing it and renaming it over the file.
#include <functional>
#include <string>
#include <string_view>

namespace eng::files {

// open(2) for writing with O_NOFOLLOW and O_CLOEXEC added, creating 0600.
// `flags` is O_WRONLY | O_CREAT with O_TRUNC, O_APPEND or O_EXCL as needed.
int OpenForWrite(const std::string& path, int flags);

// Makes `folder` and its missing parents, each new one 0700. "" when the
// folder is there, else why not.
std::string MakeFolders(const std::string& folder);

// "" when `path` is no symbolic link (or is missing), else the refusal naming
// it: a save never replaces nor follows a link.
std::string LinkRefusal(const std::string& path);

// The temporary file ReplaceFile writes before renaming it over `path`.
std::string TempPathOf(const std::string& path);

// The steps of ReplaceFile, in its order.
enum class ReplaceStep { Open, Write, Fsync, Rename };

// What ReplaceFile asks on its way, for a caller with a step of its own
// before the rename (a backup) and for tests of failing disks.
struct ReplaceHooks {
    // Asked before each step with the file it acts on (the temporary; for
    // Rename the file itself); a non-zero answer fails that step with that
    // errno. Write is asked before each write(2).
    std::function<int(ReplaceStep step, const std::string& file)> fault;
    // Runs once the new content is flushed to the temporary, before the rename.
    std::function<void()> beforeRename;
};

// Replaces the whole file as described above; its folder must be there.
// False with the reason, naming the path, in `error`; the old file is then
// left as it was, and the temporary removed (unless it is a link).
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* error,
                 const ReplaceHooks& hooks = {});

// Appends to the file (made 0600 when missing), never through a link; its
// folder must be there.
bool AppendFile(const std::string& path, std::string_view bytes, std::string* error);

// "" when `folder` (followed if it is a link) is missing, or a folder owned
// by this user that neither group nor others may write; else what is wrong,
// naming it. Another user who may write there could plant links or files.
std::string ForeignFolderProblem(const std::string& folder);

}  // namespace eng::files
