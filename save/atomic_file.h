#pragma once
// Whole-file reads and crash-safe whole-file writes for the save files.
//
// A save is written to "<path>.tmp", flushed to disk and renamed over the
// file, so a crash leaves either the old file or the new one, never half of
// one. The file being replaced is kept as "<path>.bak", but only when this
// process knows it is good (it loaded, or this process wrote it): a damaged
// file must never become the backup.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace save {

enum class FileReadStatus { Ok, Missing, Unreadable };

struct FileRead {
    FileReadStatus status = FileReadStatus::Missing;
    std::vector<uint8_t> bytes;
    std::string error;  // why it could not be read
};

// Save files are small; anything larger is refused as unreadable.
inline constexpr uintmax_t kMaxSaveFileBytes = 16u << 20;

FileRead ReadWholeFile(const std::string& path);
bool FileExists(const std::string& path);

// Writes `bytes` to `path` as described above. On failure returns false with
// the reason in `error`, and the file at `path` is left as it was.
bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes, std::string* error);

// The file now at `path` is known good (it was just read successfully).
void MarkKnownGood(const std::string& path);
bool IsKnownGood(const std::string& path);

// Moves a file that does not read out of the way, as "<path>.bad", or
// "<path>.bad.2", ".bad.3", ... when that name is taken: an earlier one is
// never replaced. Returns the new path; empty (with `error`) when it could
// not be moved.
std::string SetAside(const std::string& path, std::string* error = nullptr);

// Deletes the file and its ".tmp" and ".bak" companions.
void DeleteWithCompanions(const std::string& path);

std::string TmpPathOf(const std::string& path);
std::string BakPathOf(const std::string& path);

// Test support: runs after the new content is on disk as "<path>.tmp" and
// before it is renamed over the file (a test kills the process here).
void SetBeforeRenameHook(std::function<void(const std::string& path)> hook);

// The steps of a save, in the order WriteFileAtomic takes them; Unlink is the
// removal of an old backup and of a deleted file's companions.
enum class SaveStep { Open, Write, Fsync, Rename, Unlink };
const char* SaveStepName(SaveStep step);

// Test support (the kill drill): asked before each step on `file`; a non-zero
// answer makes that step fail with that errno, as a full disk (ENOSPC), a
// failing device (EIO) or a read-only mount (EROFS) would. The fault may also
// end the process there. Cleared between tests.
using SaveFault = std::function<int(SaveStep step, const std::string& file)>;
void SetSaveFault(SaveFault fault);

}  // namespace save
