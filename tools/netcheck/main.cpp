// qorv-netcheck HOST:PORT [--send ID:HEX]... [--seconds S]
//
// Tries the client session against a server: connects, waits for the key
// message, sends each message in order (bodies enciphered by the session),
// prints every message that reaches a handler as {"id": N, "body": "hex"}
// (deciphered) and {"closed": "REASON"} when the session shuts down.
// Exit: 0 connected and keyed, 1 no connection or no key within S seconds,
// 2 bad arguments. A connection that cannot be made is told on stderr in one
// line ("cannot connect to HOST:PORT: reason"); the session's own log goes
// to stderr only for faults of the program.
#include <arpa/inet.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "engine/time.h"
#include "net/client_session.h"

namespace {

// What the command line asks for. The sends keep their order of appearance, which is the order
// they go out in.
struct Args {
    std::string host;
    int port = 0;
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> sends;
    double seconds = 5;
};

// Returns the exit code for bad arguments, so main can report and leave in one statement.
int Usage(const std::string& why) {
    std::cerr << "qorv-netcheck: " << why << "\n"
              << "usage: qorv-netcheck HOST:PORT [--send ID:HEX]... [--seconds S]\n"
              << "  HOST a numeric IPv4 address, or an IPv6 one in brackets ([::1]:PORT)\n";
    return 2;
}

// Digits only, so signs, spaces and trailing text are refused. The six-character cap and the digit
// check together keep std::stol from throwing; "000080" passes as 80, one more zero does not.
std::optional<long> ParseDecimal(const std::string& s, long lo, long hi) {
    if (s.empty() || s.size() > 6) return std::nullopt;
    for (char c : s)
        if (c < '0' || c > '9') return std::nullopt;
    long v = std::stol(s);
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

// Writes to the Args only after both host and port have passed, so a refused address leaves them
// as they were. inet_pton accepts numeric addresses only; no name is looked up.
bool ParseEndpoint(const std::string& text, Args& a) {
    std::string host, port;
    if (!text.empty() && text[0] == '[') {
        auto close = text.find(']');
        // The port must follow the bracket directly: "[::1]:80" splits into "::1" and "80", while
        // "[::1]" alone is refused.
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') return false;
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
        in6_addr v6;
        if (inet_pton(AF_INET6, host.c_str(), &v6) != 1) return false;
    } else {
        // An IPv6 address without brackets fails below, because what stands before its last colon
        // is not dotted IPv4.
        auto colon = text.rfind(':');
        if (colon == std::string::npos) return false;
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        in_addr v4;
        if (inet_pton(AF_INET, host.c_str(), &v4) != 1) return false;
    }
    auto p = ParseDecimal(port, 1, 65535);
    if (!p) return false;
    a.host = host;
    a.port = static_cast<int>(*p);
    return true;
}

bool ParseSend(const std::string& text, Args& a) {
    auto colon = text.find(':');
    if (colon == std::string::npos) return false;
    auto id = ParseDecimal(text.substr(0, colon), 0, 65535);
    // These four ids are refused although they fit the 16-bit range.
    if (!id || *id == 1 || *id == 2 || *id == 51 || *id == 109) return false;
    std::string hex = text.substr(colon + 1);
    // An empty body is allowed: "7:" sends message 7 with no bytes.
    if (hex.size() % 2 != 0) return false;
    std::vector<uint8_t> body;
    for (size_t i = 0; i < hex.size(); i += 2) {
        // Returns -1 for anything but a hex digit, which the caller must test before combining:
        // "1F" gives 1 * 16 + 15 = 31.
        auto digit = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        body.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    a.sends.emplace_back(static_cast<uint16_t>(*id), std::move(body));
    return true;
}

const char* ReasonName(ClientSession::StopReason r) {
    switch (r) {
        case ClientSession::StopReason::Disconnect:
            return "disconnect";
        case ClientSession::StopReason::ConnectFailed:
            return "connect-failed";
        case ClientSession::StopReason::ConnectTimeout:
            return "connect-timeout";
        case ClientSession::StopReason::ReplyTimeout:
            return "reply-timeout";
        case ClientSession::StopReason::Watchdog:
            return "watchdog";
        case ClientSession::StopReason::QueueFull:
            return "queue-full";
        // None shares the fallback name after the switch. Without a default label, compilers can
        // warn when a new reason is not handled here.
        case ClientSession::StopReason::None:
            break;
    }
    return "disconnect";
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    bool haveEndpoint = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--send" || arg == "--seconds") {
            if (i + 1 >= argc) return Usage(arg + " needs a value");
            std::string value = argv[++i];
            if (arg == "--send") {
                if (!ParseSend(value, args)) return Usage("bad message " + value);
            } else {
                char* end = nullptr;
                double s = std::strtod(value.c_str(), &end);
                // An empty value needs its own test, since strtod then stops at the terminating
                // zero just as after a full parse. Writing !(s > 0) also refuses NaN, and the
                // upper bound refuses infinity.
                if (value.empty() || *end != '\0' || !(s > 0) || s > 86400)
                    return Usage("bad seconds " + value);
                args.seconds = s;
            }
        } else if (!haveEndpoint) {
            if (!ParseEndpoint(arg, args)) return Usage("bad address " + arg);
            haveEndpoint = true;
        } else {
            return Usage("unexpected " + arg);
        }
    }
    if (!haveEndpoint) return Usage("no address given");

    eng::Log::SetMinStderrLevel(eng::LogLevel::Exception);
    eng::Time::SetFixedFrameTime(0);  // the real clock

    auto& session = ClientSession::Instance();
    session.BindHandlers();
    bool keyed = false;
    // The counter is wider than the id: a 16-bit one would wrap from 0xFFFF to 0 and the loop
    // would never end.
    for (uint32_t id = 0; id <= 0xFFFF; ++id) {
        if (id == ClientSession::kMsgConnect || id == ClientSession::kMsgDisconnect ||
            id == ClientSession::kMsgKey || id == ClientSession::kMsgHeartBeatReply)
            continue;
        // The id is captured by value because the loop variable changes and is gone by the time a
        // message arrives. std::endl flushes, so a program reading through a pipe gets each line
        // at once.
        session.Register(static_cast<uint16_t>(id), [id](net::NetStream& s) {
            std::cout << "{\"id\": " << id << ", \"body\": \""
                      << Tarnby::Crypto::bytesToHexString(s.bytes().data(), s.size()) << "\"}" << std::endl;
        });
    }
    // Once set, keyed stays set, so a session that closes later still exits with 0. The handler
    // refers to locals of main, which must outlive the session's use of it.
    session.Register(ClientSession::kMsgKey, [&](net::NetStream&) { keyed = keyed || session.KeySet(); });
    session.Connect(args.host, args.port, "", "", "", "", 0);

    bool sent = false;
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(args.seconds);
    // Runs for the full time even after the messages are sent, so that replies can still be
    // printed; only a closed session ends it sooner.
    while (std::chrono::steady_clock::now() < end) {
        // Each pass is one engine frame: the time moves first, then the session runs.
        eng::Time::BeginFrame();
        session.Tick();
        if (session.State() == ClientSession::ESS_None) {
            std::cout << "{\"closed\": \"" << ReasonName(session.LastStop()) << "\"}" << std::endl;
            // The reason for a failed connection goes to stderr, which keeps stdout to JSON lines.
            if (session.LastStop() == ClientSession::StopReason::ConnectFailed) {
                std::string why = session.Transport().LastConnectError();
                std::cerr << (why.empty() ? "cannot connect to " + args.host + ":" + std::to_string(args.port)
                                          : why)
                          << "\n";
            }
            break;
        }
        // Sends the whole list in one pass, once, after the key has arrived. Standing after the
        // closed check, it sends nothing on a session that has just ended.
        if (keyed && !sent) {
            sent = true;
            for (auto& [id, body] : args.sends) session.SendFromLua(id, body);
        }
        // Yields between frames so that waiting does not keep a processor core busy.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Ends the session's workers before the process winds down.
    SingletonRegistry::ResetAll();
    return keyed ? 0 : 1;
}
