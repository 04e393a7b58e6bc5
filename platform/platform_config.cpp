/*
 * Turns a settings text into a PlatformConfig and holds the one current configuration of the
 * process. Load reads the settings file, has Parse check it, settles the device id, hands that id
 * to the engine and then makes the result current. Parse starts from the defaults and throws at
 * the first bad key or value, so a failed Load leaves the earlier settings in place. Get, Update
 * and Reset work on the same shared object under the same mutex.
 */
#include "platform/platform_config.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "engine/application.h"
#include "engine/json_int.h"
#include "engine/log.h"
#include "engine/own_files.h"

namespace platform {
namespace {
// Guards the object that Current returns. Current takes no lock itself, so its callers must
// already hold this one.
std::mutex gMutex;
// A function-local static is built on the first call, so use during another file's static
// initialisation still finds a constructed object.
PlatformConfig& Current() {
    static PlatformConfig c;
    return c;
}

using nlohmann::json;

// Because this is marked as not returning, the checking helpers can end in a call to it without a
// return value.
[[noreturn]] void Fail(const std::string& file, const std::string& key, const std::string& why) {
    throw PlatformConfigError(file + ": " + key + ": " + why);
}

std::string Text(const json& v, const std::string& file, const std::string& key) {
    if (!v.is_string()) Fail(file, key, "needs a text");
    return v.get<std::string>();
}
// Collects the allowed words while comparing, so the list is complete exactly when no word
// matched. With ok and fail allowed, the text "no" gives: needs one of ok, fail, not "no". The
// comparison is case-sensitive.
std::string OneOf(const json& v, const std::string& file, const std::string& key,
                  std::initializer_list<const char*> allowed) {
    std::string s = Text(v, file, key);
    std::string list;
    for (const char* a : allowed) {
        if (s == a) return s;
        list += (list.empty() ? "" : ", ") + std::string(a);
    }
    Fail(file, key, "needs one of " + list + ", not \"" + s + "\"");
}
double Seconds(const json& v, const std::string& file, const std::string& key, double max) {
    // Whole numbers pass as well as fractions, so 5 and 5.0 are both accepted.
    if (!v.is_number()) Fail(file, key, "needs a number of seconds");
    double d = v.get<double>();
    // Written as a negated range test so that a NaN, for which both comparisons are false, is
    // refused too. Both ends are allowed.
    if (!(d >= 0 && d <= max))
        Fail(file, key, "needs seconds from 0 to " + std::to_string(static_cast<int>(max)));
    return d;
}
int Integer(const json& v, const std::string& file, const std::string& key, int min, int max) {
    // The test is on the JSON type, not the value: 3.0 is stored as a floating-point number and is
    // refused, while 3 passes.
    if (!v.is_number_integer()) Fail(file, key, "needs a whole number");
    const auto n = eng::JsonIntIn(v, min, max);
    if (!n)
        Fail(file, key, "needs a whole number from " + std::to_string(min) + " to " + std::to_string(max));
    // The cast cannot lose anything, because the bounds are ints and the value has been held to
    // them.
    return static_cast<int>(*n);
}
// Returns the reference it was given, not a copy. Parse loops over the items of the result, and
// those must belong to the document that stays alive for the whole loop.
const json& Object(const json& v, const std::string& file, const std::string& key) {
    if (!v.is_object()) Fail(file, key, "needs an object");
    return v;
}

// "at line L, column C" of the byte the parser stopped at (1-based; past the
// end: "at the end").
std::string WhereInText(const std::string& text, size_t byte) {
    // The parser counts bytes from 1, so an offset beyond the size means that the text ended too
    // early.
    if (byte == 0 || byte > text.size()) return "at the end";
    size_t line = 1, column = 1;
    for (size_t i = 0; i + 1 < byte; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "at line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Four draws of eight hex digits each give 32 characters. The zero padding keeps that length when
// a draw has leading zeros.
std::string MakeDeviceId() {
    std::random_device rd;
    std::ostringstream out;
    for (int i = 0; i < 4; ++i) {
        // Eight digits and the terminating zero.
        char buf[9];
        std::snprintf(buf, sizeof buf, "%08x", rd());
        out << buf;
    }
    return out.str();
}

// Returns "" both for a file that cannot be opened and for an empty one; `exists` tells the two
// apart.
std::string ReadFile(const std::string& path, bool* exists) {
    // Binary mode keeps the bytes as they are on disk, so the parser's byte offsets match the
    // file.
    std::ifstream in(path, std::ios::binary);
    *exists = static_cast<bool>(in);
    std::stringstream s;
    if (in) s << in.rdbuf();
    return s.str();
}
}  // namespace

PlatformConfig PlatformConfig::Parse(const std::string& text, const std::string& file) {
    PlatformConfig c;
    json j;
    try {
        j = json::parse(text);
    } catch (const json::parse_error& e) {
        // Where, in a person's words; the library's own text names its
        // internals ("[json.exception.parse_error.101] ...").
        throw PlatformConfigError(file + ": not valid JSON " + WhereInText(text, e.byte));
    } catch (const json::exception&) {
        // A number past every type the library has (out_of_range while parsing).
        throw PlatformConfigError(file + ": not valid JSON: a number is too large");
    }
    if (!j.is_object()) throw PlatformConfigError(file + ": needs a JSON object of settings");
    // The library keeps object keys sorted, so with several mistakes the one reported is the first
    // in key order, not in file order.
    for (auto& [key, v] : j.items()) {
        if (key == "deviceId") {
            c.deviceId = Text(v, file, key);
        } else if (key == "channel") {
            // The nested sections all work alike: the value must be an object, each inner key is
            // reported with its section in front, as in channel.login, and an inner key without a
            // branch is an error.
            for (auto& [k, x] : Object(v, file, key).items()) {
                std::string full = "channel." + k;
                if (k == "privacy")
                    c.channel.privacy = OneOf(x, file, full, {"agree", "refuse"});
                else if (k == "login")
                    c.channel.login = OneOf(x, file, full, {"ok", "cancel", "fail", "logout-later"});
                else if (k == "loginDelay")
                    c.channel.loginDelay = Seconds(x, file, full, 3600);
                else if (k == "exitDialog")
                    c.channel.exitDialog = OneOf(x, file, full, {"confirm", "cancel"});
                else
                    Fail(file, full, "unknown key");
            }
        } else if (key == "ads") {
            for (auto& [k, x] : Object(v, file, key).items()) {
                std::string full = "ads." + k;
                if (k == "init")
                    c.ads.init = OneOf(x, file, full, {"ok", "fail"});
                else if (k == "state")
                    c.ads.state = OneOf(x, file, full, {"ready", "not-ready", "fail"});
                else if (k == "videoSeconds")
                    c.ads.videoSeconds = Seconds(x, file, full, 600);
                else
                    Fail(file, full, "unknown key");
            }
        } else if (key == "adsConfig") {
            for (auto& [k, x] : Object(v, file, key).items()) {
                std::string full = "adsConfig." + k;
                if (k == "base") {
                    // Stored before it is checked, which is harmless because a refusal throws and
                    // `c` is discarded.
                    c.adsConfig.base = Text(x, file, full);
                    if (!IsAllowedRemoteBase(c.adsConfig.base))
                        Fail(file, full,
                             "needs an https address (plain http only on 127.0.0.1, [::1] or localhost)");
                } else if (k == "key") {
                    c.adsConfig.key = Text(x, file, full);
                } else if (k == "iv") {
                    c.adsConfig.iv = Text(x, file, full);
                } else if (k == "id") {
                    // Assigning fills the optional even when the text is "", which is how a given
                    // but empty id differs from a missing key.
                    c.adsConfig.id = Text(x, file, full);
                } else {
                    Fail(file, full, "unknown key");
                }
            }
        } else if (key == "cloud") {
            // The key "delete" lands in the field `remove`, since delete is a reserved word in
            // C++.
            for (auto& [k, x] : Object(v, file, key).items()) {
                std::string full = "cloud." + k;
                if (k == "login")
                    c.cloud.login = OneOf(x, file, full, {"ok", "offline", "fail"});
                else if (k == "upload")
                    c.cloud.upload = OneOf(x, file, full, {"ok", "fail"});
                else if (k == "download")
                    c.cloud.download = OneOf(x, file, full, {"ok", "fail"});
                else if (k == "list")
                    c.cloud.list = OneOf(x, file, full, {"ok", "fail"});
                else if (k == "delete")
                    c.cloud.remove = OneOf(x, file, full, {"ok", "fail"});
                else if (k == "failTimes")
                    c.cloud.failTimes = Integer(x, file, full, 0, 1000000);
                else if (k == "delay")
                    c.cloud.delay = Seconds(x, file, full, 3600);
                else
                    Fail(file, full, "unknown key");
            }
        } else if (key == "realName") {
            for (auto& [k, x] : Object(v, file, key).items()) {
                std::string full = "realName." + k;
                if (k == "verify")
                    c.realName.verify = OneOf(x, file, full, {"accept", "refuse", "error"});
                else if (k == "verifyCode")
                    c.realName.verifyCode = Integer(x, file, full, 0, 999999999);
                else if (k == "playable")
                    c.realName.playable = OneOf(x, file, full, {"yes", "no", "error"});
                else if (k == "playableCode")
                    c.realName.playableCode = Integer(x, file, full, 0, 999999999);
                else
                    Fail(file, full, "unknown key");
            }
        } else if (key == "store") {
            for (auto& [k, x] : Object(v, file, key).items()) {
                std::string full = "store." + k;
                if (k == "key") {
                    // The size is in bytes, not characters: 31 plain letters and one two-byte
                    // letter make 33 and are refused. An empty text is refused as well, so having
                    // no key means leaving the entry out.
                    c.storeKey = Text(x, file, full);
                    // Its length would otherwise pick a weaker cipher.
                    if (c.storeKey.size() != kStoreKeyBytes)
                        Fail(file, full,
                             "needs a key of " + std::to_string(kStoreKeyBytes) + " bytes (AES-256), not " +
                                 std::to_string(c.storeKey.size()));
                } else
                    Fail(file, full, "unknown key");
            }
        } else if (key == "payment") {
            for (auto& [k, x] : Object(v, file, key).items()) {
                std::string full = "payment." + k;
                if (k == "wechatKeyEntry")
                    c.payment.wechatKeyEntry = Text(x, file, full);
                else
                    Fail(file, full, "unknown key");
            }
        } else {
            // Unknown names stop the load, so a misspelt setting cannot silently fall back to its
            // default.
            Fail(file, key, "unknown key");
        }
    }
    return c;
}

// Cuts the scheme, then the authority, then the host out of a lowercased copy and decides on the
// host alone. The path and the port's digits are not examined.
bool IsAllowedRemoteBase(const std::string& url) {
    auto lower = [](std::string t) {
        // Passing a negative char to tolower is undefined, so bytes above 127 go through unsigned
        // char first.
        for (char& ch : t) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return t;
    };
    const std::string u = lower(url);
    const bool https = u.rfind("https://", 0) == 0;
    const bool http = u.rfind("http://", 0) == 0;
    if (!https && !http) return false;
    // 8 and 7 are the lengths of the two scheme prefixes.
    std::string rest = u.substr(https ? 8 : 7);
    // The authority ends at the first slash, question mark or hash, or at the end of the text. A
    // rest of localhost:8080/ads gives localhost:8080, and the port is cut off below.
    std::string authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string::npos) return false;  // no user part: it hides the host
    std::string host = authority;
    // A bracketed IPv6 host contains colons itself, so cutting at the first colon would leave a
    // lone bracket. It is cut after the closing bracket instead.
    if (!host.empty() && host[0] == '[') {
        auto close = host.find(']');
        if (close == std::string::npos) return false;
        std::string after = host.substr(close + 1);
        // Nothing but a port may follow the bracket; [::1]x is refused.
        if (!after.empty() && after[0] != ':') return false;
        host = host.substr(0, close + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    // Reached with an empty host when the scheme is followed directly by a slash or a port.
    if (host.empty()) return false;
    if (https) return true;
    // The whole host must match, so a longer name that merely starts with localhost is refused.
    return host == "127.0.0.1" || host == "[::1]" || host == "localhost";
}

void PlatformConfig::Load() {
    namespace fs = std::filesystem;
    const std::string dir = eng::Application::platformDataPath();
    const std::string file = (fs::path(dir) / kFileName).string();
    bool exists = false;
    std::string text = ReadFile(file, &exists);
    // Only a missing file gives the defaults. An existing but empty one goes to Parse and fails as
    // invalid JSON.
    PlatformConfig c = exists ? Parse(text, file) : PlatformConfig{};
    // An empty deviceId in the settings counts as not given.
    if (c.deviceId.empty()) {
        // Made once and kept beside the settings, so that it survives a
        // reinstall (a new data folder).
        const std::string idFile = (fs::path(dir) / kDeviceIdFile).string();
        bool have = false;
        // The id is stored with a newline at its end, so trailing line ends and spaces are
        // stripped to get the same id back. A missing or blank file leaves it empty and a new id
        // is made.
        std::string id = ReadFile(idFile, &have);
        while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' ')) id.pop_back();
        if (id.empty()) {
            id = MakeDeviceId();
            // A failed write is only a warning: this run goes on with the new id, but a later one
            // will not find it.
            std::string error;
            if (!eng::files::ReplaceFile(idFile, id + "\n", &error))
                eng::Log::Warning("the device id could not be kept in " + idFile + ": " + error);
        }
        c.deviceId = id;
    }
    // Done before gMutex is taken, so the engine is not called with the lock held.
    eng::Application::SetDeviceUniqueIdentifier(c.deviceId);
    std::lock_guard lock(gMutex);
    Current() = std::move(c);
}

PlatformConfig PlatformConfig::Get() {
    // The copy is made before the lock is released, so a caller cannot see a half-finished Update.
    std::lock_guard lock(gMutex);
    return Current();
}

// `change` runs with gMutex held. It must not call Get, Update, Load or Reset, which would lock
// the same non-recursive mutex again, and it must not keep the reference.
void PlatformConfig::Update(const std::function<void(PlatformConfig&)>& change) {
    std::lock_guard lock(gMutex);
    change(Current());
}

// Leaves the files and the identifier already given to the engine untouched.
void PlatformConfig::Reset() {
    std::lock_guard lock(gMutex);
    Current() = PlatformConfig{};
}

}  // namespace platform
