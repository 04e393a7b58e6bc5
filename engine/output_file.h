#pragma once
// A text file that lines are appended to, flushed after each line, which
// remembers that a write or its close failed (a full disk must end the run
// with an error, not lose lines quietly). Not locked: its owner's lock guards it.
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

class OutputFile {
  public:
    enum class Mode { Append, Truncate };

    // False when the file cannot be opened; any earlier failure is forgotten.
    bool Open(const std::string& path, Mode mode) {
        file_ = std::make_unique<std::ofstream>(path, mode == Mode::Append ? std::ios::app : std::ios::trunc);
        path_ = path;
        failed_ = false;
        if (!*file_) {
            file_.reset();
            return false;
        }
        return true;
    }
    // Nothing after a failure: the file already lacks a line.
    void WriteLine(std::string_view line) {
        if (!file_ || failed_) return;
        *file_ << line << '\n';
        file_->flush();
        if (!*file_) failed_ = true;
    }
    void Close() {
        if (file_ && !failed_) {
            file_->close();
            if (file_->fail()) failed_ = true;
        }
        file_.reset();
    }
    void ForgetFailure() { failed_ = false; }
    bool IsOpen() const { return file_ != nullptr; }
    // The path of the file whose write failed, or empty.
    std::string Failure() const { return failed_ ? path_ : std::string(); }

  private:
    std::unique_ptr<std::ofstream> file_;
    std::string path_;
    bool failed_ = false;
};

}  // namespace eng
