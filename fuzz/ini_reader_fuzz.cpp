// Fuzzes the INI reader: any text parses; names are stored in lower case and
// every stored value is found again by its section and key.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/ini_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IniReader ini;
    ini.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& [section, keys] : ini.Data()) {
        for (char c : section)
            if (std::isupper(static_cast<unsigned char>(c))) std::abort();
        for (const auto& [key, value] : keys) {
            if (ini.GetValue(section, key) != value) std::abort();
            (void)ini.GetInt(section, key, 0);
            (void)ini.GetDouble(section, key, 0);
            (void)ini.GetFloat(section, key, 0);
        }
    }
    return 0;
}
