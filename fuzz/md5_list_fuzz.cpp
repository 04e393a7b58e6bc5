// Fuzzes the update check's list comparison: any server and local list texts
// compare without error, and only plain file names are ever chosen for
// download.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/log.h"
#include "net/updata_data_manger.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        eng::Log::SetStderr(false);
        return true;
    }();
    (void)quiet;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\n');
    const std::string server = input.substr(0, cut);
    const std::string local = cut == std::string::npos ? std::string() : input.substr(cut + 1);
    auto& mgr = UpdataDataManger::Instance();
    mgr.CompareLists(server, local);
    for (const auto& [name, md5] : mgr.updateVersionData.Entries())
        if (!IsPlainFileName(name)) std::abort();
    if (mgr.maxDataNum != static_cast<int32_t>(mgr.updateVersionData.Size())) std::abort();
    eng::Log::Clear();
    return 0;
}
