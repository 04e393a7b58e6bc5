#pragma once
// A screenshot read back for pixel checks.
#include <cstdint>
#include <string>
#include <vector>

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // Mean brightness (0..255) of a rectangle given in fractions of the picture.
    double Brightness(double x0, double y0, double x1, double y1) const;
    // An empty picture (width 0) when the file cannot be read.
    static Picture Read(const std::string& path);
};
