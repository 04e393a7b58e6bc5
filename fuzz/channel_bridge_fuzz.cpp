// The sign-in result the channel's account SDK hands over the Java bridge as
// JSON: any text gives a result with a status code or a Java error value,
// never an exception of another kind.
#include <cstdint>
#include <string>

#include "engine/java_bridge.h"
#include "engine/log.h"
#include "platform/channel_accounts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        eng::Log::SetStderr(false);
        platform::ChannelAccounts::Install();
        return true;
    }();
    (void)ready;
    const std::string text(reinterpret_cast<const char*>(data), size);
    using namespace eng::java;
    Value result = New("com.huawei.hms.support.account.result.AccountAuthResult").Call("fromJson", text);
    Value code = result.Call("getStatus").Call("getStatusCode");
    if (!result.IsError() && code.IsError()) __builtin_trap();
    if (!code.IsError()) (void)code.AsInt();
    eng::Log::Clear();
    return 0;
}
