#pragma once
// Cross-checks of the authored tables, run by the content build: every id a
// row names exists, the ids that code uses by number are present, and the
// lists that the game indexes are long enough.
#include <string>
#include <vector>

namespace tablestool {

// Reads DIR/<Record>.json of the 13 loaded tables; returns one line per
// problem, each naming the table, row and field.
std::vector<std::string> CheckContent(const std::string& dir);

}  // namespace tablestool
