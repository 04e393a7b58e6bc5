#pragma once
// Whether a text is on screen: some label active in the hierarchy shows it
// (colour tags as set).
#include <string>

namespace eng {
class Harness;
}

bool ScreenShows(const eng::Harness& h, const std::string& text);
