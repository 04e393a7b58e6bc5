// PNG and WAV files: the first byte picks the kind, the rest is the file.
// The resource loader reads the header (size, length); a PNG is then decoded
// whole. Either ends in an object or a refusal, never a crash or an
// allocation beyond the picture limit.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/backend/sdl_backend.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const bool setUp = [] {
        eng::Application::SetResourcePath(fuzz::ScratchDir());
        return true;
    }();
    (void)setUp;
    const bool png = data[0] & 1;
    const std::string file = fuzz::ScratchDir() + (png ? "/pic.png" : "/snd.wav");
    fuzz::WriteFile(file, data + 1, size - 1);
    eng::Resources::Reset();
    auto obj = eng::Resources::Load(png ? "pic" : "snd");
    if (png) {
        int w = 0, h = 0;
        std::vector<unsigned char> rgba;
        std::string error;
        if (eng::ReadPng(file, w, h, rgba, &error)) {
            if (!eng::Texture2D::SizeAllowed(w, h)) __builtin_trap();
            if (rgba.size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4) __builtin_trap();
        }
    }
    std::remove(file.c_str());
    return 0;
}
