/*
 * Turns numbers into display text and fills small text templates, with no state kept between
 * calls. Both float formatters start from a "%.7g" print, so what they round or trim is the
 * decimal digits and not the binary value.
 */
#include "ui/text_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace uitext {

// 0.00001f prints as "1e-05", splits into "1" and "-05", and is joined again as "1E-05".
std::string FormatFloat(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(value));
    std::string s = buf;
    // Exponent form as the game writes it: "1E-05".
    auto e = s.find('e');
    std::string mant = e == std::string::npos ? s : s.substr(0, e);
    std::string exp = e == std::string::npos ? "" : s.substr(e + 1);
    // Only text with a point is trimmed; without this test "100" would shrink to "1".
    if (mant.find('.') != std::string::npos) {
        while (!mant.empty() && mant.back() == '0') mant.pop_back();
        if (!mant.empty() && mant.back() == '.') mant.pop_back();
    }
    if (mant == "-0") mant = "0";
    if (exp.empty()) return mant;
    return mant + "E" + exp;
}

std::string FormatOneDecimal(double value) {
    // Round on the digits the player would see, not on the binary value.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.7g", value);
    double shown = std::strtod(buf, nullptr);
    bool neg = shown < 0;
    double a = std::fabs(shown);
    // Scale through the decimal text to avoid 0.05*10 = 0.4999.. surprises.
    std::snprintf(buf, sizeof buf, "%.6f", a);
    std::string digits = buf;  // "0.050000"
    auto dot = digits.find('.');
    std::string whole = digits.substr(0, dot);
    int tenths = digits[dot + 1] - '0';
    int next = digits[dot + 2] - '0';
    long long w = std::atoll(whole.c_str());
    // The carry can reach the whole part: 9.96 has tenths 9 and next digit 6, so it becomes
    // "10.0".
    if (next >= 5) {
        ++tenths;
        if (tenths == 10) {
            tenths = 0;
            ++w;
        }
    }
    // The sign is dropped when nothing but zeros is left, so -0.04 gives "0.0".
    std::string out =
        (neg && (w != 0 || tenths != 0) ? "-" : "") + std::to_string(w) + "." + std::to_string(tenths);
    return out;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    if (from.empty()) return text;
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Continues after the inserted text, so a `to` that contains `from` cannot loop forever.
        pos += to.size();
    }
    return text;
}

std::string FormatComposite(std::string_view format, std::string_view arg0, std::string_view arg1) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        // Doubled braces are tested before placeholders, so "{{0}}" comes out as "{0}". Inserted
        // arguments are not scanned again.
        if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            ++i;
        } else if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
            out += '}';
            ++i;
        } else if (c == '{' && i + 2 < format.size() && format[i + 2] == '}' &&
                   (format[i + 1] == '0' || format[i + 1] == '1')) {
            out += format[i + 1] == '0' ? arg0 : arg1;
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::string TwoDigits(long long n) {
    if (n >= 0 && n < 10) return "0" + std::to_string(n);
    return std::to_string(n);
}

}  // namespace uitext
