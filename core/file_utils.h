#pragma once
// Whole-file reads and writes, and folder making.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class FileUtils {
  public:
    static bool FileExists(const std::string& path);
    // Deletes the file when it exists.
    static void DeleteFile(const std::string& path);

    // The whole file as UTF-8 text (a leading byte-order mark dropped). A
    // missing or unreadable file gives an empty text and a log line.
    static std::string LoadStringFile(const std::string& path);
    // The whole file; none when missing or unreadable.
    static std::optional<std::vector<uint8_t>> LoadByteFile(const std::string& path);

    // Makes the folder part of the path (before its last "/"), with parents.
    static void ensureFolder(const std::string& path);

    // Replace the file's content whole. The new content is written beside the
    // file and moved over it, so a failed or interrupted save leaves the old
    // file intact. False (and an error log) when the file could not be written.
    static bool SaveStringFile(const std::string& path, std::string_view text);
    static bool SaveFileByteArray(const std::string& path, const std::vector<uint8_t>& bytes);
};
