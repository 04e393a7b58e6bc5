/*
 * Holds the start values of the shake and bloom switches, and turns hexadecimal text into colours
 * and large numbers into short display strings.
 */
#include "core/global_variable.h"

#include <cctype>

#include "core/singleton.h"

bool GlobalVariable::BShake = true;
bool GlobalVariable::BBloom = true;

namespace {
// Initialising this constant registers the hook as the program starts; the comma expression then
// yields true as its value.
const bool kReset = (SingletonRegistry::AddResetHook([] {
                         GlobalVariable::BShake = true;
                         GlobalVariable::BBloom = true;
                     }),
                     true);

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

eng::Color BattleConfig::HexToColor(const std::string& hex) {
    if (hex.size() < 6) return eng::Color::white();
    float parts[3];
    for (int i = 0; i < 3; ++i) {
        const int hi = HexDigit(hex[static_cast<size_t>(2 * i)]);
        const int lo = HexDigit(hex[static_cast<size_t>(2 * i + 1)]);
        // HexDigit's -1 marks a bad character, so one bad digit makes the whole colour white. Only
        // the first six characters are read.
        if (hi < 0 || lo < 0) return eng::Color::white();
        parts[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return {parts[0], parts[1], parts[2], 1.0f};
}

std::string Function::GetNumShowStr(int32_t n) {
    if (n < 1000) return std::to_string(n);
    if (n <= 9999) {
        std::string s = std::to_string(n);
        return s.substr(0, 1) + "," + s.substr(1);
    }
    const bool millions = n >= 10000000;
    // Integer division cuts, never rounds: 19999 / 100 = 199, and splitting off the last digit
    // gives 19.9K.
    std::string s = std::to_string(millions ? n / 100000 : n / 100);
    return s.substr(0, s.size() - 1) + "." + s.substr(s.size() - 1) + (millions ? "M" : "K");
}
