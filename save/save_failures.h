#pragma once
// Saves that did not reach the disk (a full disk, a read-only folder). Every
// whole-file save reports its outcome here; a file whose last save failed
// stays listed until a later save of it succeeds or it is deleted, so that
// the game can say so once while it runs and end with a failure naming it.
#include <functional>
#include <string>
#include <vector>

namespace save {

struct FailedSave {
    std::string path;
    std::string error;
};

// Any thread.
void ReportSaveOutcome(const std::string& path, bool ok, const std::string& error = {});
// A deleted file's failed save no longer matters.
void ForgetSaveFailure(const std::string& path);
// The files whose last save failed, in the order they first failed.
std::vector<FailedSave> FailedSaves();
// "" when every save reached the disk; else one line naming each file.
std::string FailedSavesReport();

// Told of the first failed save since the start (or the last reset), on the
// thread that saved; later failures are not told again.
using SaveFailureHandler = std::function<void(const FailedSave& failure)>;
void SetSaveFailureHandler(SaveFailureHandler handler);

}  // namespace save
