/*
 * Reads, replaces and deletes whole files, turning failures into log lines and empty or false
 * results. Both loaders check that a regular file is there and then share ReadWhole, which hands
 * back an errno for the log text. Both savers go through ReplaceWhole, which makes the folder
 * before the engine swaps the content. No state is kept between calls.
 */
#include "core/file_utils.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/log.h"
#include "engine/own_files.h"

namespace fs = std::filesystem;

namespace {
std::string Describe(const std::string& path, const char* what, int err) {
    return std::string(what) + " " + path + ": " + std::strerror(err);
}

// Writes `size` bytes to a fresh file beside `path`, flushes it to disk and
// moves it over `path`. On failure the old file is left as it was.
bool ReplaceWhole(const std::string& path, const void* data, size_t size, const char* op) {
    // A folder failure is only logged inside this call; the write is still tried, and its result
    // decides what the caller gets.
    FileUtils::ensureFolder(path);
    std::string error;
    if (eng::files::ReplaceFile(path, std::string_view(static_cast<const char*>(data), size), &error))
        return true;
    eng::Log::Error(std::string(" FileUtils  ") + op + " " + error);
    return false;
}

// The whole file, or none with `err` set.
std::optional<std::vector<uint8_t>> ReadWhole(const std::string& path, int& err) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return std::nullopt;
    }
    std::vector<uint8_t> out;
    uint8_t buf[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A signal can interrupt a read before any byte arrives; that is no failure, so the
            // same read is tried again.
            if (errno == EINTR) continue;
            // Saved before the close below, which may overwrite errno.
            err = errno;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    ::close(fd);
    return out;
}
}  // namespace

bool FileUtils::FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

void FileUtils::DeleteFile(const std::string& path) {
    if (!FileExists(path)) return;
    std::error_code ec;
    fs::remove(path, ec);
    if (ec) eng::Log::Error(" FileUtils  DeleteFile " + path + ": " + ec.message());
}

std::string FileUtils::LoadStringFile(const std::string& path) {
    if (!FileExists(path)) {
        eng::Log::Warning("LoadStringFile. Path Inexistent: " + path);
        return {};
    }
    int err = 0;
    auto bytes = ReadWhole(path, err);
    if (!bytes) {
        eng::Log::Error(" FileUtils  LoadStringFile " + Describe(path, "cannot read", err));
        return {};
    }
    size_t start = 0;
    // The size is tested first so that a shorter file is not indexed past its end; a file of just
    // the mark gives an empty text.
    if (bytes->size() >= 3 && (*bytes)[0] == 0xEF && (*bytes)[1] == 0xBB && (*bytes)[2] == 0xBF) start = 3;
    return std::string(bytes->begin() + static_cast<std::ptrdiff_t>(start), bytes->end());
}

std::optional<std::vector<uint8_t>> FileUtils::LoadByteFile(const std::string& path) {
    if (!FileExists(path)) {
        eng::Log::Warning("LoadByteFile. Path Inexistent: " + path);
        return std::nullopt;
    }
    int err = 0;
    auto bytes = ReadWhole(path, err);
    if (!bytes) eng::Log::Error(" FileUtils  LoadByteFile " + Describe(path, "cannot read", err));
    return bytes;
}

void FileUtils::ensureFolder(const std::string& path) {
    if (path.empty()) return;
    const size_t at = path.rfind('/');
    // Without a slash, or with the only one in front, there is no folder to make: "a/b/c.txt" asks
    // for "a/b", while "c.txt" and "/c.txt" ask for nothing.
    if (at == std::string::npos || at == 0) return;
    const std::string folder = path.substr(0, at);
    if (std::string why = eng::files::MakeFolders(folder); !why.empty())
        eng::Log::Error(" FileUtils  ensureFolder " + why);
}

bool FileUtils::SaveStringFile(const std::string& path, std::string_view text) {
    return ReplaceWhole(path, text.data(), text.size(), "SaveStringFile");
}

bool FileUtils::SaveFileByteArray(const std::string& path, const std::vector<uint8_t>& bytes) {
    return ReplaceWhole(path, bytes.data(), bytes.size(), "SaveFileByteArray");
}
