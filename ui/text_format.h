#pragma once
// Number and text formatting shared by the display helpers and the label
// widgets. Floats are written the way the game has always shown them: at most
// seven significant digits, no trailing zeros ("0.05", "1", "0.3").
#include <string>
#include <string_view>

namespace uitext {

// A float in general form (seven significant digits, "." as the point).
std::string FormatFloat(float value);
// One decimal, halves rounded away from zero, from the general form's digits
// (so 0.05 gives "0.1" and 3 gives "3.0").
std::string FormatOneDecimal(double value);
// Every occurrence of `from` replaced by `to` (an empty `from` changes nothing).
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);
// Composite format with {0} and {1}; "{{" and "}}" stand for braces. Anything
// malformed is left as written rather than refused.
std::string FormatComposite(std::string_view format, std::string_view arg0, std::string_view arg1 = {});
// Two digits with a leading zero below 10.
std::string TwoDigits(long long n);

}  // namespace uitext
