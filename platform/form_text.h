#pragma once
// Form-encoded text ("a+b%3D1"): the order strings of the payment apps.
#include <cctype>
#include <string>

namespace platform {

// "+" reads as a blank and "%XY" as that byte; a "%" without two hex digits
// after it stays as it is.
inline std::string FormDecode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace platform
