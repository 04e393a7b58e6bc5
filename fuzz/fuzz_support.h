// Shared pieces of the fuzz targets: a scratch folder of the process's own and
// writing one input to a file in it.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzz {

// Made on first use, removed at exit. In memory where the system has a
// memory file system: the saves under test flush every file to disk.
inline const std::string& ScratchDir() {
    static const std::string dir = [] {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string tmpl = (base / "qorv-fuzz-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        static struct Remover {
            std::string d;
            ~Remover() {
                std::error_code ec;
                std::filesystem::remove_all(d, ec);
            }
        } remover{tmpl};
        return tmpl;
    }();
    return dir;
}

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
}

}  // namespace fuzz
