#pragma once
// Text helpers for server texts and small line files.
#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TextUtil {
  public:
    // Split on one character and read every piece as a number; a piece that
    // is no number (an empty one included) throws std::invalid_argument, one
    // out of range std::out_of_range.
    static std::vector<float> ConventString2FloatBySplitSign(std::string_view text, char sign);
    static std::vector<int32_t> ConventString2IntBySplitSign(std::string_view text, char sign);
    // The pieces, empty ones included.
    static std::vector<std::string> ConventString2StringBySplitSign(std::string_view text, char sign);

    // Base64 of the text's UTF-8 bytes; "" (with a warning) for an empty text.
    static std::string ToBase64String(std::string_view text);
    // Every element that is a text, each followed by ",".
    static std::string GetStringArray(const std::vector<std::any>& parameters);
    // True (with an error log) for a missing or empty array.
    static bool IsArrayEmpty(const std::vector<std::any>* parameters);

    // Line files at folder + "//" + name.
    static std::optional<std::vector<std::string>> ReadFile(const std::string& folder,
                                                            const std::string& name);
    static void WriteToLine(const std::string& folder, const std::string& name, std::string_view line);
    static void WriteFile(const std::string& folder, const std::string& name,
                          const std::vector<std::string>& lines);
    // Replaces line `lineNumber` (from 1); false, with no change, when the
    // file cannot be read or the number is out of range.
    static bool EditoFileLine(const std::string& folder, const std::string& name, int32_t lineNumber,
                              std::string_view newLine);
    static bool DeleteFile(const std::string& folder, const std::string& name);

    // Server font tags to the toolkit's colour tags.
    static std::string HandleServerStr(std::string_view text);
    // Drops every "<...>" run; an unclosed "<" drops the rest.
    static std::string CutServerStr(std::string_view text);
};
