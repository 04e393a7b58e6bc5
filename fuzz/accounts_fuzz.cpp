// The account service's records ("cloud/accounts.json" in the platform
// folder): any text is either refused with a CloudServerError naming the file
// or read into records of the shape the service uses, with a next id in range.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/cloud_services.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    nlohmann::json j;
    try {
        j = platform::AccountService::ParseAccounts(text, "accounts.json");
    } catch (const platform::CloudServerError& e) {
        if (std::string(e.what()).find("accounts.json: ") == std::string::npos) __builtin_trap();
        return 0;
    }
    const int64_t next = j["next"].get<int64_t>();
    if (next < 1 || next > platform::kMaxCloudId) __builtin_trap();
    // What the service then reads of every user; none of it may throw.
    for (auto& [ext, user] : j["users"].items()) {
        (void)user.value("account", "");
        if (!user.contains("personas")) continue;
        for (auto& p : user["personas"])
            (void)(p.value("id", "") + p.value("displayName", "") + p.value("realm", ""));
    }
    return 0;
}
