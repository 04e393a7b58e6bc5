#pragma once
// The client session to a game server over TCP: connection state, framed
// messages with enciphered bodies, a queue that worker threads fill and the
// owner's per-frame Tick drains into handlers by message id, one outstanding
// request paired with its reply (resent after a reconnect), heartbeats and a
// watchdog. HTTP POST and GET replies come back through the same queue as
// messages with a caller-chosen id.
//
// The owner, on its own thread: Instance(), BindHandlers(), its handlers and
// request/reply pairs, Connect(...), then Tick() once a frame. Nothing in
// the game starts a session.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "net/crypto.h"
#include "net/net_stream.h"
#include "net/net_tcp_client.h"

namespace google::protobuf {
class MessageLite;
}

namespace net {
class HttpWorkers;
}

class ClientSession : public Singleton<ClientSession> {
  public:
    enum ESessionStatus {
        ESS_None = 0,
        ESS_Connect = 1,
        ESS_Connecting = 2,
        ESS_Loading = 3,
        ESS_Gaming = 4
    };
    enum ESessionError {
        ESE_RequestConnectError = 0,
        ESE_ConnectTimeout = 1,
        ESE_LoadingTimeout = 2,
        ESE_SendTimeout = 3,
        ESE_ConnectDisconnect = 4,
        ESE_LoadingDisconnect = 5,
        ESE_SendDisconnect = 6,
        ESE_GamingDisconnect = 7,
    };
    // Why the session last fell back to ESS_None (for tools and tests).
    enum class StopReason {
        None,
        Disconnect,
        ConnectFailed,
        ConnectTimeout,
        ReplyTimeout,
        Watchdog,
        QueueFull,  // the server kept the receive queue full past kQueueFullSeconds
    };

    // Ids of the session's own messages. 1 and 2 are local: the transport's
    // connect result and disconnect; the server never sends them.
    static constexpr uint16_t kMsgConnect = 1;
    static constexpr uint16_t kMsgDisconnect = 2;
    static constexpr uint16_t kMsgKey = 51;
    static constexpr uint16_t kMsgHeartBeat = 108;
    static constexpr uint16_t kMsgHeartBeatReply = 109;
    // Ids up to this one are never deciphered.
    static constexpr uint16_t kLastClearId = 50;
    static constexpr int ServerID = 1;

    using MsgHandler = std::function<void(net::NetStream&)>;
    using HandlerId = int;

    struct NetMsg {
        uint16_t msg_id = 0;
        net::NetStream stream;
        bool fromTcp = false;     // only frames of the connection are deciphered
        uint32_t connection = 0;  // the transport connect it came from
    };

    // --- set-up -----------------------------------------------------------------
    // Hooks the transport's callbacks and the built-in handlers (1, 2, 51,
    // 109). A second call does nothing.
    void BindHandlers();
    // Handlers of one id run in registration order.
    HandlerId Register(uint16_t id, MsgHandler handler);
    // The id keeps an entry, empty when its last handler goes.
    void Unregister(uint16_t id, HandlerId handler);
    void RegisterMsgPair(uint16_t requestId, uint16_t replyId);

    // --- connection -------------------------------------------------------------
    void Tick();
    void Connect(const std::string& host, int port, const std::string& accountId,
                 const std::string& accountKey, const std::string& platform, const std::string& channel,
                 int publisher);
    void RequestConnect();
    void Reconnect();
    void Close();

    // --- sending ----------------------------------------------------------------
    bool Send(uint16_t id, const google::protobuf::MessageLite& message);
    bool SendFromLua(uint16_t id, const std::vector<uint8_t>& bytes);
    bool SendPacket(uint16_t id, const google::protobuf::MessageLite& message);
    bool SendPacket(uint16_t id, const std::vector<uint8_t>* bytes);

    bool BHavePairMsg() const { return requestMsgID != 0; }
    void ClearPairMessage() { requestMsgID = 0; }
    void ReSendPair();

    // --- state --------------------------------------------------------------------
    void HandleError(ESessionError error);
    void SetClientSessionState(ESessionStatus state) { status = state; }
    ESessionStatus State() const { return status; }
    static const char* StatusName(ESessionStatus state);
    StopReason LastStop() const { return lastStop_; }
    void SetNewConnect(bool flag) { newConnect = flag; }
    void SetKey(const std::vector<uint8_t>&) {}
    static std::string FinalUrl(const std::string& url) { return url; }
    static std::string FinalIPAddress(const std::string& ip) { return ip; }

    bool IsConnected = false;
    float LagTime = 0;
    int PairMsgReSendTimes = 0;
    bool KeySet() const { return m_crypto.inited(); }
    uint16_t OutstandingRequest() const { return requestMsgID; }
    net::NetTcpClient& Transport() { return tcpClient; }

    // --- HTTP through the session ------------------------------------------------
    // Each reply arrives as one message with `replyId`: [user data length and
    // bytes, GET only] status code, body (raw with `binary`, else a
    // length-prefixed UTF-8 string); 503, 404 or 417 in place of status and
    // body when the request fails (see http_reply.h). False, and no reply,
    // when the request cannot start or the id is one of the session's own.
    bool HttpPost(const std::string& url, const uint8_t* body, size_t length, uint16_t replyId, bool binary);
    bool UploadVoice(const std::string& url, const std::vector<uint8_t>& audio, uint16_t replyId);
    bool HttpGet(const std::string& url, uint16_t replyId, bool binary,
                 const std::optional<std::vector<uint8_t>>& userData);
    // How long each wait of an HTTP request may last (the engine's real time).
    static constexpr double kHttpWaitSeconds = 15.0;

    // The receive queue is bounded by bytes (bodies plus a message's own
    // size): at kMaxQueuedBytes less one read's worth the transport stops
    // reading until a Tick drains it. A server that keeps it that full for
    // kQueueFullSeconds of real time is a network fault: the session closes
    // and stops with QueueFull.
    static constexpr size_t kMaxQueuedBytes = 8 * 1024 * 1024;
    static constexpr double kQueueFullSeconds = 15.0;
    // Worker threads append here (transport and HTTP completions).
    void Enqueue(NetMsg msg);
    // The same for the transport's reports, stamped with the current connection.
    void EnqueueFromTransport(NetMsg msg);
    // Test support: messages waiting for the next Tick, and what they cost.
    size_t Queued();
    size_t QueuedBytes() const { return queuedBytes_; }

  protected:
    ClientSession();
    ~ClientSession() override;
    friend class Singleton<ClientSession>;

  private:
    struct HandlerEntry {
        HandlerId id;
        MsgHandler handler;
    };
    void Dispatch(NetMsg& msg);
    void CheckPair(uint16_t id);
    void StateStep();
    void DropRequest();
    // The general send: pairing, then the frame; a failure asks for a reconnect.
    bool GeneralSend(uint16_t id, const std::vector<uint8_t>& body, bool isProto);
    // Frames and writes one body from sendStream, enciphered while keyed.
    bool WriteStream(uint16_t id);
    void Stopped(StopReason why);
    void HandleConnect(net::NetStream& s);
    void HandleDisconnect(net::NetStream& s);
    void HandleCode(net::NetStream& s);
    void HandleHeartBeat(net::NetStream& s);
    bool HttpReplyIdAllowed(uint16_t replyId, const char* what) const;

    static size_t CostOf(const NetMsg& msg) { return sizeof(NetMsg) + msg.stream.size(); }
    bool ReceiveRoom() const;
    void WatchQueue();

    net::NetTcpClient tcpClient;
    std::deque<NetMsg> msgQueue[2];
    std::atomic<size_t> queuedBytes_{0};
    double queueFullSince_ = -1;
    int recvIndex = 0;
    std::mutex m_lock;
    std::map<uint16_t, std::vector<HandlerEntry>> msgHandlers;
    HandlerId nextHandler_ = 1;
    std::vector<uint8_t> sendStream;
    ESessionStatus status = ESS_None;
    double timeout = 0;
    double heartBeatTimer = 0;
    double heartBeatTickTime = 30;
    double heartBeatS2Ctime = 0;
    int heartBeatFrame = 0;
    std::string serverHost;
    int serverPort = 0;
    std::string accountID, accountKey, platform, channel;
    int publisher = 0;
    bool newConnect = false;
    std::string playerName;
    Tarnby::Crypto m_crypto;
    std::map<uint16_t, uint16_t> msgPair;
    uint16_t requestMsgID = 0;
    std::optional<std::vector<uint8_t>> requestMsg;
    bool requestMsgIsProto = false;
    bool waitingSend = false;
    bool bound_ = false;
    StopReason lastStop_ = StopReason::None;
    std::unique_ptr<net::HttpWorkers> http_;
};
