#pragma once
// INI-style text: "[section]" lines, "key=value" lines and ";" comments, read
// into section -> key -> value with typed look-ups. Section and key names are
// kept in lower case; values exactly as written after the first "=".
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class IniReader {
  public:
    using Section = std::map<std::string, std::string>;

    // Replaces the content; an empty text leaves it as it is.
    void Parse(std::string_view text);

    const std::map<std::string, Section>& Data() const { return m_dicIniData; }

    // The stored value, or "" when a name is empty or unknown.
    std::string GetValue(std::string_view section, std::string_view key) const;
    // The value read as a number; the default when it is empty or no number.
    int32_t GetInt(std::string_view section, std::string_view key, int32_t def) const;
    float GetFloat(std::string_view section, std::string_view key, float def) const;
    double GetDouble(std::string_view section, std::string_view key, double def) const;
    // The value, or the default when it is empty.
    std::string GetString(std::string_view section, std::string_view key, std::string_view def) const;

  private:
    std::map<std::string, Section> m_dicIniData;
};
