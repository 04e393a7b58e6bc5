// The preferences file: any bytes as "prefs.json" read into the store, which
// then answers every read and saves again.
#include <cstdint>
#include <string>

#include "engine/log.h"
#include "engine/prefs.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = fuzz::ScratchDir() + "/prefs.json";
    fuzz::WriteFile(file, data, size);
    eng::Log::SetStderr(false);
    eng::Log::Clear();
    eng::PlayerPrefs::Reset();
    eng::PlayerPrefs::UseFile(file);
    (void)eng::PlayerPrefs::GetInt("a");
    (void)eng::PlayerPrefs::GetFloat("a");
    (void)eng::PlayerPrefs::GetString("a");
    (void)eng::PlayerPrefs::HasKey("");
    eng::PlayerPrefs::SetInt("fuzz", 1);
    (void)eng::PlayerPrefs::Save();
    eng::PlayerPrefs::Reset();
    eng::PlayerPrefs::UseFile(file);
    if (eng::PlayerPrefs::GetInt("fuzz") != 1) __builtin_trap();
    return 0;
}
