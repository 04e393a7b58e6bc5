// The engine options: the input split at NUL bytes into argv.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/runtime/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words{"qorv"};
    std::string cur;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(static_cast<char>(data[i]));
        }
    }
    // The last word has no NUL after it: a, NUL, b gives "qorv", "a", "b", and empty input still
    // adds one empty word.
    words.push_back(cur);
    std::vector<const char*> argv;
    // Pointers are taken only once words is complete, since a later push_back could leave them
    // dangling.
    for (const auto& w : words) argv.push_back(w.c_str());
    argv.push_back(nullptr);
    eng::RuntimeOptions options;
    (void)eng::ParseOptions(static_cast<int>(words.size()), argv.data(), options);
    return 0;
}
