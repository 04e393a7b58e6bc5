#pragma once
// A screenshot read back for pixel checks.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {
class Harness;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // Mean brightness (0..255) of a rectangle given in fractions of the picture.
    double Brightness(double x0, double y0, double x1, double y1) const;
    // An empty picture (width 0) when the file cannot be read.
    static Picture Read(const std::string& path);
};

// Writes the harness's screen as "<name>" into $QORV_SCREENSHOT_DIR (made when
// missing) or else the harness's data folder, and returns the file's path; a
// failed write fails the test.
std::string WriteScreenshot(eng::Harness& h, const std::string& name);
