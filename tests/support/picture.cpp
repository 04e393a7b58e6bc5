/*
 * Saves a harness's screen to a file, and reads a PNG back as RGBA bytes so that a test can
 * measure the brightness of a part of it. A failed read leaves width and height at 0, for which
 * Brightness finds no pixels and gives 0.
 */
#include "tests/support/picture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>

#include "engine/runtime/harness.h"

std::string WriteScreenshot(eng::Harness& h, const std::string& name) {
    const char* dir = std::getenv("QORV_SCREENSHOT_DIR");
    std::string folder = dir && *dir ? dir : h.DataDir();
    std::filesystem::create_directories(folder);
    std::string path = folder + "/" + name;
    std::string error;
    EXPECT_TRUE(h.app().Screenshot(path, &error)) << error;
    return path;
}

double Picture::Brightness(double x0, double y0, double x1, double y1) const {
    double sum = 0;
    int n = 0;
    // Bounds are cut to whole pixels and the end is left out: 0.25 to 0.5 of a height of 90 is
    // rows 22 to 44.
    for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y)
        for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x) {
            const uint8_t* p =
                &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
            sum += (p[0] + p[1] + p[2]) / 3.0;
            ++n;
        }
    return n ? sum / n : 0;
}

Picture Picture::Read(const std::string& path) {
    Picture pic;
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return pic;
    // Set before the buffer is sized, as PNG_IMAGE_SIZE works from the format.
    img.format = PNG_FORMAT_RGBA;
    pic.width = static_cast<int>(img.width);
    pic.height = static_cast<int>(img.height);
    pic.rgba.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, pic.rgba.data(), 0, nullptr)) pic.width = pic.height = 0;
    return pic;
}
