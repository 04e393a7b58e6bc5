/*
 * Splits INI text into lines, stores them in a two-level map and answers typed look-ups from it.
 * Names are lowered both when stored and when looked up, which makes matching independent of case.
 * The typed getters all go through GetValue, so a missing section, a missing key and an empty
 * value look alike to them and give the default.
 */
#include "net/ini_reader.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // Passing a negative char to tolower is undefined, hence the detour through unsigned char.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// A decimal number with optional sign, fraction and exponent, blanks around
// it allowed; no hexadecimal, no "inf" or "nan" words.
bool ParseReal(std::string_view text, double& out) {
    // strtod needs a terminated string, which a view does not promise.
    std::string s(Trim(text));
    if (s.empty()) return false;
    // strtod itself would accept hexadecimal and the words, so they have to be filtered out first.
    for (char c : s)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' || c == 'e' ||
              c == 'E'))
            return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // strtod stops quietly at what it cannot use: "1.5e" ends before the "e" and is refused here.
    if (end != s.c_str() + s.size() || errno == ERANGE) return false;
    out = v;
    return true;
}

}  // namespace

void IniReader::Parse(std::string_view text) {
    if (text.empty()) return;
    m_dicIniData.clear();
    // Stays valid while sections are added, because std::map does not move its elements.
    Section* current = nullptr;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        // Going one past the size ends the loop; text that ends in a newline yields one last empty
        // line, which is skipped.
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        line = Trim(line);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            std::string_view name = line.substr(1, line.size() - 2);
            // A repeated section name continues the earlier section, and "[]" leaves the current
            // one in force.
            if (!name.empty()) current = &m_dicIniData[Lower(name)];
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string_view::npos || eq == 0 || !current) continue;
        // emplace keeps the first of duplicate keys. Blanks around "=" are kept: "Vol = 5" is
        // stored as "vol " with the value " 5".
        current->emplace(Lower(line.substr(0, eq)), std::string(line.substr(eq + 1)));
    }
}

std::string IniReader::GetValue(std::string_view section, std::string_view key) const {
    if (section.empty() || key.empty()) return {};
    auto s = m_dicIniData.find(Lower(section));
    if (s == m_dicIniData.end()) return {};
    auto k = s->second.find(Lower(key));
    return k == s->second.end() ? std::string() : k->second;
}

int32_t IniReader::GetInt(std::string_view section, std::string_view key, int32_t def) const {
    // The temporary from GetValue lives until the end of this statement, so the trimmed view is
    // copied in time.
    std::string v(Trim(GetValue(section, key)));
    if (v.empty()) return def;
    size_t i = (v[0] == '+' || v[0] == '-') ? 1 : 0;
    if (i == v.size()) return def;
    for (size_t j = i; j < v.size(); ++j)
        if (!std::isdigit(static_cast<unsigned char>(v[j]))) return def;
    errno = 0;
    long long n = std::strtoll(v.c_str(), nullptr, 10);
    // 3000000000 fits a long long but not an int32_t and gives the default instead of wrapping.
    if (errno == ERANGE || n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
        return def;
    return static_cast<int32_t>(n);
}

float IniReader::GetFloat(std::string_view section, std::string_view key, float def) const {
    double v = 0;
    // The range is checked before narrowing, as converting a double too large for float is
    // undefined.
    if (!ParseReal(GetValue(section, key), v) || std::fabs(v) > std::numeric_limits<float>::max()) return def;
    return static_cast<float>(v);
}

double IniReader::GetDouble(std::string_view section, std::string_view key, double def) const {
    double v = 0;
    return ParseReal(GetValue(section, key), v) ? v : def;
}

std::string IniReader::GetString(std::string_view section, std::string_view key, std::string_view def) const {
    std::string v = GetValue(section, key);
    return v.empty() ? std::string(def) : v;
}
