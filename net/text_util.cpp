/*
 * Splits and parses separated text, converts server markup, and reads, appends to and rewrites
 * small line files. The number converters cut the text with the string splitter and pass each
 * piece to a strict parser, so one bad piece throws and no partial list comes back. Editing a line
 * is a full read, one replaced element and a full rewrite. No state is kept between calls.
 */
#include "net/text_util.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>

#include "core/crypto.h"
#include "engine/log.h"
#include "engine/own_files.h"

namespace {

std::string Join(const std::string& folder, const std::string& name) {
    return folder + "//" + name;
}

std::string TrimBlanks(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

// Accepts blanks around the number and one leading sign, then digits only. " -12 " gives -12; "+"
// fails because no digit follows the sign, and "1 2" fails on its inner blank.
int32_t ParseInt(std::string_view piece) {
    std::string s = TrimBlanks(piece);
    size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    bool digits = i < s.size();
    for (size_t j = i; j < s.size(); ++j) digits = digits && std::isdigit(static_cast<unsigned char>(s[j]));
    if (!digits) throw std::invalid_argument("not an integer: \"" + std::string(piece) + "\"");
    // strtoll sets errno on overflow but does not reset it on success, so a stale ERANGE has to be
    // cleared first. The limits check then catches what fits long long but not int32_t, such as
    // 2147483648.
    errno = 0;
    long long n = std::strtoll(s.c_str(), nullptr, 10);
    if (errno == ERANGE || n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
        throw std::out_of_range("integer out of range: \"" + std::string(piece) + "\"");
    return static_cast<int32_t>(n);
}

float ParseFloat(std::string_view piece) {
    std::string s = TrimBlanks(piece);
    // The character filter keeps out forms strtod would accept, such as "inf", "nan" and
    // hexadecimal. The end check then refuses what strtod leaves unread: "1.2.3" passes the
    // filter, but parsing stops after "1.2".
    bool ok = !s.empty();
    for (char c : s)
        ok = ok && (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' ||
                    c == 'e' || c == 'E');
    char* end = nullptr;
    double v = ok ? std::strtod(s.c_str(), &end) : 0;
    if (!ok || end != s.c_str() + s.size())
        throw std::invalid_argument("not a number: \"" + std::string(piece) + "\"");
    if (std::fabs(v) > std::numeric_limits<float>::max())
        throw std::out_of_range("number out of range: \"" + std::string(piece) + "\"");
    return static_cast<float>(v);
}

// Searching resumes behind the inserted text, so a replacement is not scanned again. `from` must
// not be empty, since an empty pattern matches everywhere and the loop would not end.
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
    for (size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
        s.replace(pos, from.size(), to);
}

}  // namespace

// A text with n signs gives n + 1 pieces: "a,,b" gives "a", "" and "b", and an empty text gives
// one empty piece. The number converters therefore throw on an empty text or a trailing sign.
std::vector<std::string> TextUtil::ConventString2StringBySplitSign(std::string_view text, char sign) {
    std::vector<std::string> out;
    size_t pos = 0;
    for (;;) {
        size_t at = text.find(sign, pos);
        out.emplace_back(text.substr(pos, at == std::string_view::npos ? std::string_view::npos : at - pos));
        if (at == std::string_view::npos) break;
        pos = at + 1;
    }
    return out;
}

std::vector<float> TextUtil::ConventString2FloatBySplitSign(std::string_view text, char sign) {
    std::vector<float> out;
    for (const auto& piece : ConventString2StringBySplitSign(text, sign)) out.push_back(ParseFloat(piece));
    return out;
}

std::vector<int32_t> TextUtil::ConventString2IntBySplitSign(std::string_view text, char sign) {
    std::vector<int32_t> out;
    for (const auto& piece : ConventString2StringBySplitSign(text, sign)) out.push_back(ParseInt(piece));
    return out;
}

std::string TextUtil::ToBase64String(std::string_view text) {
    if (text.empty()) {
        eng::Log::Warning("TextUtil.ToBase64String, text is null.");
        return {};
    }
    eng::Log::Info("TextUtil.ToBase64String, before text: " + std::string(text));
    std::string result = crypto::Base64Encode(text);
    eng::Log::Info("TextUtil.ToBase64String, after text: " + result);
    return result;
}

// The pointer form of any_cast gives null on a type mismatch, so elements of other types are
// skipped without a throw. A null char pointer counts as an empty text: a std::string "a", the
// number 5 and a null const char* give "a,,".
std::string TextUtil::GetStringArray(const std::vector<std::any>& parameters) {
    std::string result;
    for (const auto& p : parameters) {
        if (const auto* s = std::any_cast<std::string>(&p)) {
            result += *s + ",";
        } else if (const auto* c = std::any_cast<const char*>(&p)) {
            result += std::string(*c ? *c : "") + ",";
        }
    }
    eng::Log::Info("GetStringArray, resultParam: " + result);
    return result;
}

bool TextUtil::IsArrayEmpty(const std::vector<std::any>* parameters) {
    if (!parameters || parameters->empty()) {
        eng::Log::Error("IsArrayEmpty, parameters is null...");
        return true;
    }
    return false;
}

std::optional<std::vector<std::string>> TextUtil::ReadFile(const std::string& folder,
                                                           const std::string& name) {
    std::ifstream in(Join(folder, name), std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::string> lines;
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Line ends: "\n", "\r\n" or a lone "\r"; no empty line after the last end.
    std::string line;
    for (size_t i = 0; i < all.size(); ++i) {
        char c = all[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            if (c == '\r' && i + 1 < all.size() && all[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

void TextUtil::WriteToLine(const std::string& folder, const std::string& name, std::string_view line) {
    std::string error;
    if (!eng::files::AppendFile(Join(folder, name), std::string(line) + "\n", &error))
        eng::Log::Warning("TextUtil: " + error);
}

void TextUtil::WriteFile(const std::string& folder, const std::string& name,
                         const std::vector<std::string>& lines) {
    std::string text, error;
    for (const auto& l : lines) text += l + "\n";
    if (!eng::files::ReplaceFile(Join(folder, name), text, &error)) eng::Log::Warning("TextUtil: " + error);
}

bool TextUtil::EditoFileLine(const std::string& folder, const std::string& name, int32_t lineNumber,
                             std::string_view newLine) {
    auto lines = ReadFile(folder, name);
    if (!lines || lineNumber < 1 || static_cast<size_t>(lineNumber) > lines->size()) return false;
    (*lines)[static_cast<size_t>(lineNumber) - 1] = std::string(newLine);
    WriteFile(folder, name, *lines);
    return true;
}

bool TextUtil::DeleteFile(const std::string& folder, const std::string& name) {
    std::error_code ec;
    // Deleting a file that is not there is no error, as long as its folder is.
    if (!std::filesystem::is_directory(folder, ec)) return false;
    std::filesystem::remove(Join(folder, name), ec);
    return !ec;
}

// An opening tag is rewritten in two steps: its start up to the "#" becomes "[", then the quote
// and bracket that close it become "]". Colour ff0000 around Hi thus ends as [ff0000]Hi[-].
std::string TextUtil::HandleServerStr(std::string_view text) {
    std::string s(text);
    ReplaceAll(s, "</font>", "[-]");
    ReplaceAll(s, "<font color=\"#", "[");
    ReplaceAll(s, "\">", "]");
    return s;
}

// A "<" inside a run is dropped like the rest of it, and a ">" outside one is kept, so "a>b" stays
// as it is.
std::string TextUtil::CutServerStr(std::string_view text) {
    std::string out;
    bool inTag = false;
    for (char c : text) {
        if (inTag) {
            if (c == '>') inTag = false;
        } else if (c == '<') {
            inTag = true;
        } else {
            out += c;
        }
    }
    return out;
}
