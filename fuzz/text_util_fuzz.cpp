// The line reader of the dormant services' text files: any bytes split into
// lines at "\n", "\r\n" or a lone "\r", none holding a line end, and the
// lines joined again give the file back up to its line ends.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "net/text_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::WriteFile(fuzz::ScratchDir() + "/lines.txt", data, size);
    const auto lines = TextUtil::ReadFile(fuzz::ScratchDir(), "lines.txt");
    if (!lines) __builtin_trap();
    std::string joined, plain;
    for (const auto& l : *lines) {
        if (l.find_first_of("\r\n") != std::string::npos) __builtin_trap();
        joined += l;
    }
    for (char c : text)
        if (c != '\r' && c != '\n') plain += c;
    if (joined != plain) __builtin_trap();
    if (TextUtil::ReadFile(fuzz::ScratchDir(), "missing.txt")) __builtin_trap();
    return 0;
}
