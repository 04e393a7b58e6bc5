/*
 * Walks the text byte by byte, capitalising the first kept character after a dropped one; text
 * with nothing to keep gives "Unnamed".
 */
#include "tests/support/case_name.h"

#include <cctype>

std::string CaseName(std::string_view text) {
    std::string out;
    bool wordStart = true;
    for (unsigned char c : text) {
        if (std::isalnum(c) && c < 0x80) {
            out += wordStart ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
    return out.empty() ? "Unnamed" : out;
}
