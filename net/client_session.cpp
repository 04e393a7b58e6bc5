/*
 * Keeps one game connection alive and delivers its messages, together with HTTP replies, to
 * registered handlers. Transport and HTTP callbacks only append to a queue; Tick drains it, runs
 * the handlers and then advances the connection state, so status changes caused by the network
 * happen in Tick. Connect and its relatives merely set the state, and the socket is opened in
 * StateStep. One request that awaits a reply is remembered in plain form, so it can be sent again
 * after a reconnect.
 */
#include "net/client_session.h"

#include <google/protobuf/message_lite.h>

#include <exception>
#include <string>

#include "engine/log.h"
#include "engine/time.h"
#include "net/session_http.h"

namespace {
// The connect and reply timeouts use this clock, while heartbeats, the full-queue watch and HTTP
// waits use RealNow. Values of the two must not be compared with each other.
double GameNow() {
    return eng::Time::time();
}
double RealNow() {
    return eng::Time::realtimeSinceStartup();
}
}  // namespace

ClientSession::ClientSession() : http_(std::make_unique<net::HttpWorkers>()) {
    sendStream.reserve(32);
    http_->SetDeliver([this](uint16_t id, std::vector<uint8_t> body) {
        // HTTP replies are marked as not from TCP, so Dispatch neither ties them to a connection
        // nor decrypts them.
        Enqueue(NetMsg{id, net::NetStream(std::move(body)), false});
    });
}

ClientSession::~ClientSession() {
    // Workers call into the queues: they end before anything else goes.
    tcpClient.Stop();
    http_.reset();
}

const char* ClientSession::StatusName(ESessionStatus state) {
    switch (state) {
        case ESS_None:
            return "ESS_None";
        case ESS_Connect:
            return "ESS_Connect";
        case ESS_Connecting:
            return "ESS_Connecting";
        case ESS_Loading:
            return "ESS_Loading";
        case ESS_Gaming:
            return "ESS_Gaming";
    }
    return "?";
}

void ClientSession::Enqueue(NetMsg msg) {
    // The lock covers recvIndex as well as the push. Without it a message could land in the queue
    // that Tick has just taken for draining.
    std::lock_guard lock(m_lock);
    queuedBytes_ += CostOf(msg);
    msgQueue[recvIndex].push_back(std::move(msg));
}

// Answers whether a further read still fits. It turns false one frame buffer before the limit,
// because a read already allowed may bring that much. HTTP bodies count towards the same total.
bool ClientSession::ReceiveRoom() const {
    // One read brings at most a buffer's worth of bodies.
    return queuedBytes_ + static_cast<size_t>(net::kFrameBufferSize) < kMaxQueuedBytes;
}

// Closes a connection whose backlog does not shrink. Tick calls this before draining, so it sees
// what has piled up since the last frame. A queueFullSince_ of -1 means there was room, and a
// single tick with room restarts the measurement.
void ClientSession::WatchQueue() {
    if (ReceiveRoom()) {
        queueFullSince_ = -1;
        return;
    }
    const double now = RealNow();
    if (queueFullSince_ < 0) {
        queueFullSince_ = now;
    } else if (now - queueFullSince_ > kQueueFullSeconds && status != ESS_None) {
        // Reset before closing, so the next connection gets the full allowance.
        queueFullSince_ = -1;
        eng::Log::Error("The server " + serverHost + ":" + std::to_string(serverPort) +
                        " kept the receive queue full for more than " +
                        std::to_string(static_cast<int>(kQueueFullSeconds)) + " s");
        Close();
        Stopped(StopReason::QueueFull);
    }
}

void ClientSession::EnqueueFromTransport(NetMsg msg) {
    msg.fromTcp = true;
    // The serial is taken on arrival, not on dispatch. Dispatch compares the two to tell messages
    // of a closed connection from those of the current one.
    msg.connection = tcpClient.ConnectionSerial();
    Enqueue(std::move(msg));
}

size_t ClientSession::Queued() {
    std::lock_guard lock(m_lock);
    // Counts the receiving queue only. Messages that Tick is working through at the moment are not
    // included.
    return msgQueue[recvIndex].size();
}

void ClientSession::BindHandlers() {
    // A second pass would add every event and handler again, and each message would then be queued
    // and handled twice.
    if (bound_) return;
    bound_ = true;
    tcpClient.SetReceiveGate([this] { return ReceiveRoom(); });
    tcpClient.OnConnectEvent.Add([this](int result) {
        NetMsg m{kMsgConnect, {}, true};
        // Reduces the transport's result to 0 for success and 1 for anything else, which
        // HandleConnect reads back. Sending it through the queue keeps it in order with the frames
        // that follow it.
        net::AppendI32(m.stream.bytes(), result == 0 ? 0 : 1);
        EnqueueFromTransport(std::move(m));
    });
    tcpClient.OnDataRecevieEvent.Add([this](uint16_t id, const uint8_t* buffer, int offset, int length) {
        // The server cannot speak for the transport.
        if (id == kMsgConnect || id == kMsgDisconnect) {
            eng::Log::Warning("Refused a message " + std::to_string(id) + " from the server");
            return;
        }
        // The body is copied out, since the message waits for a later Tick while the buffer stays
        // the transport's.
        NetMsg m{id, net::NetStream(std::vector<uint8_t>(buffer + offset, buffer + offset + length)), true};
        EnqueueFromTransport(std::move(m));
    });
    tcpClient.OnDisconnectEvent.Add([this] { EnqueueFromTransport(NetMsg{kMsgDisconnect, {}, true}); });
    Register(kMsgConnect, [this](net::NetStream& s) { HandleConnect(s); });
    Register(kMsgDisconnect, [this](net::NetStream& s) { HandleDisconnect(s); });
    Register(kMsgKey, [this](net::NetStream& s) { HandleCode(s); });
    Register(kMsgHeartBeatReply, [this](net::NetStream& s) { HandleHeartBeat(s); });
}

// Handlers of one id run in the order they were registered. The returned number is the only way to
// remove one again.
ClientSession::HandlerId ClientSession::Register(uint16_t id, MsgHandler handler) {
    HandlerId h = nextHandler_++;
    msgHandlers[id].push_back({h, std::move(handler)});
    return h;
}

// An unknown id or handler is ignored. Removing a handler while its message is being dispatched
// takes effect from the next message on, because Dispatch walks a copy of the chain.
void ClientSession::Unregister(uint16_t id, HandlerId handler) {
    auto it = msgHandlers.find(id);
    if (it == msgHandlers.end()) return;
    std::erase_if(it->second, [&](const HandlerEntry& e) { return e.id == handler; });
}

// Marks requestId as a request that expects replyId. Only such requests are remembered, timed and
// sent again; a second call for the same request replaces the reply.
void ClientSession::RegisterMsgPair(uint16_t requestId, uint16_t replyId) {
    msgPair[requestId] = replyId;
}

// --- connection -----------------------------------------------------------------

void ClientSession::Connect(const std::string& host, int port, const std::string& id, const std::string& key,
                            const std::string& plat, const std::string& chan, int pub) {
    if (host.empty()) {
        eng::Log::Error("host is empty");
        return;
    }
    // Repeating the same login while a connection is up or being made changes nothing, so callers
    // may ask again without tearing it down.
    if (status != ESS_None && host == serverHost && port == serverPort && id == accountID &&
        key == accountKey && plat == platform && chan == channel)
        return;
    serverHost = host;
    serverPort = port;
    accountID = id;
    accountKey = key;
    platform = plat;
    channel = chan;
    publisher = pub;
    // A request of the previous login must not be sent on the new one. Reconnect, by contrast,
    // keeps it.
    DropRequest();
    PairMsgReSendTimes = 0;
    // Never the account key.
    eng::Log::Info("Request Connect IP:" + host + " Port:" + std::to_string(port) + " AccountID:" + id +
                   " Platform:" + plat + " Channel:" + chan);
    newConnect = true;
    Close();
    // The socket is opened by StateStep when Tick reaches it, so the caller gets no result here.
    status = ESS_Connect;
}

// Unlike Reconnect, this is accepted in any state and does not mark the pending request for
// sending.
void ClientSession::RequestConnect() {
    Close();
    status = ESS_Connect;
}

void ClientSession::Reconnect() {
    if (status != ESS_None) {
        eng::Log::Error(std::string("Reconnect error, status = ") + StatusName(status));
        return;
    }
    eng::Log::Info("Request Connect IP:" + serverHost + " Port:" + std::to_string(serverPort) +
                   " AccountID:" + accountID);
    // The unanswered request goes out once the new connection reaches ESS_Gaming.
    if (requestMsgID != 0) waitingSend = true;
    Close();
    status = ESS_Connect;
}

// Leaves status to the caller, which either stops or asks for a new connect. Zeroing the heartbeat
// time disarms the watchdog, so the last reply of the old connection cannot time out the new one.
void ClientSession::Close() {
    tcpClient.Close();
    heartBeatS2Ctime = 0;
}

void ClientSession::HandleError(ESessionError) {
    status = ESS_None;
}

// Ends in ESS_None, where StateStep does nothing more: after a stop there is no automatic
// reconnect, and lastStop_ tells the owner why.
void ClientSession::Stopped(StopReason why) {
    status = ESS_None;
    lastStop_ = why;
}

void ClientSession::DropRequest() {
    requestMsg.reset();
    // Zero stands for no pending request throughout this class.
    requestMsgID = 0;
    requestMsgIsProto = false;
    waitingSend = false;
}

// --- sending --------------------------------------------------------------------

bool ClientSession::Send(uint16_t id, const google::protobuf::MessageLite& message) {
    std::vector<uint8_t> body(message.ByteSizeLong());
    // A message with no fields set has size 0 and is sent as an empty body, without a call to the
    // serialiser.
    if (!body.empty() && !message.SerializeToArray(body.data(), static_cast<int>(body.size()))) {
        eng::Log::Error("Message " + std::to_string(id) + " could not be serialised");
        return false;
    }
    return GeneralSend(id, body, true);
}

bool ClientSession::SendFromLua(uint16_t id, const std::vector<uint8_t>& bytes) {
    return GeneralSend(id, bytes, false);
}

bool ClientSession::GeneralSend(uint16_t id, const std::vector<uint8_t>& body, bool isProto) {
    // A body that can never be framed would fail, reconnect and be resent for ever.
    if (body.size() > static_cast<size_t>(net::kMaxFrameBody)) {
        eng::Log::Error("Message " + std::to_string(id) + " refused: body of " + std::to_string(body.size()) +
                        " bytes is above " + std::to_string(net::kMaxFrameBody));
        return false;
    }
    // The copy is stored before the write, so a failed write still has something to send again.
    // There is one slot: a newer paired request replaces an older unanswered one.
    if (msgPair.contains(id)) {
        requestMsg = body;
        requestMsgID = id;
        requestMsgIsProto = isProto;
        // Here timeout holds the moment of sending. While connecting, the same field holds a
        // deadline in the future.
        timeout = GameNow();
    }
    // WriteStream encrypts in place, so it works on this copy. The remembered request stays plain
    // and can be encrypted with the key of a later connection.
    sendStream.assign(body.begin(), body.end());
    if (WriteStream(id)) {
        if (status == ESS_None) status = ESS_Gaming;
        return true;
    }
    // A failed write leads to a reconnect. False therefore does not mean that a paired request is
    // lost: it waits for the new connection, while an unpaired message is gone.
    if (requestMsgID != 0) waitingSend = true;
    Close();
    status = ESS_Connect;
    return false;
}

// Writes once and reports the outcome. It neither remembers the message nor reconnects, in
// contrast to GeneralSend.
bool ClientSession::SendPacket(uint16_t id, const google::protobuf::MessageLite& message) {
    sendStream.assign(message.ByteSizeLong(), 0);
    if (!sendStream.empty() &&
        !message.SerializeToArray(sendStream.data(), static_cast<int>(sendStream.size())))
        return false;
    return WriteStream(id);
}

bool ClientSession::SendPacket(uint16_t id, const std::vector<uint8_t>* bytes) {
    sendStream.clear();
    // A null pointer means an empty body, which is how the heartbeat is sent.
    if (bytes) sendStream.assign(bytes->begin(), bytes->end());
    return WriteStream(id);
}

bool ClientSession::WriteStream(uint16_t id) {
    // Checked before encrypting, so an oversized body is refused without touching the cipher.
    if (sendStream.size() > static_cast<size_t>(net::kFrameBufferSize)) return false;
    m_crypto.encrypt(sendStream.data(), sendStream.size());
    return tcpClient.Send(id, sendStream.data(), static_cast<int>(sendStream.size()));
}

void ClientSession::ReSendPair() {
    if (requestMsgID == 0) {
        eng::Log::Error("ReSendPair requestMsgID=0 ");
        return;
    }
    waitingSend = false;
    uint16_t id = requestMsgID;
    // Everything is copied out first because DropRequest clears the slot. GeneralSend then fills
    // it again and restarts the reply timeout. The counter goes back to 0 on a reply or a new
    // Connect.
    auto body = requestMsg.value_or(std::vector<uint8_t>{});
    bool isProto = requestMsgIsProto;
    DropRequest();
    ++PairMsgReSendTimes;
    GeneralSend(id, body, isProto);
}

// --- the per-frame step -----------------------------------------------------------

void ClientSession::Tick() {
    int r;
    {
        std::lock_guard lock(m_lock);
        r = recvIndex;
        // Two queues trade places: with recvIndex 0 this tick drains queue 0 while new messages
        // enter queue 1. The lock is held for the flip alone, so handlers run without it, and
        // whatever arrives meanwhile waits for the next tick.
        recvIndex = 1 - recvIndex;
    }
    WatchQueue();
    auto& queue = msgQueue[r];
    const bool drained = !queue.empty();
    while (!queue.empty()) {
        NetMsg msg = std::move(queue.front());
        queue.pop_front();
        queuedBytes_ -= CostOf(msg);
        Dispatch(msg);
    }
    // Reading may have been held back by the receive gate, and draining is what makes room again.
    if (drained) tcpClient.ResumeReceive();
    http_->Watch(RealNow(), kHttpWaitSeconds);
    // Zero means that no heartbeat reply has come on this connection yet, so the watchdog starts
    // with the first one. After that, a silence of more than two intervals ends the session.
    if (heartBeatS2Ctime != 0 && RealNow() - heartBeatS2Ctime > 2 * heartBeatTickTime) {
        heartBeatS2Ctime = 0;
        Stopped(StopReason::Watchdog);
    }
    // Runs after the handlers, so a connect result delivered in this tick takes effect in the same
    // tick.
    StateStep();
}

void ClientSession::Dispatch(NetMsg& msg) {
    // What the previous connection reported after the next connect began
    // (its end, its last frames) would end or garble the new one.
    if (msg.fromTcp && msg.connection != tcpClient.ConnectionSerial()) return;
    // Ids up to kLastClearId travel in the clear, which lets the key itself arrive. Decryption is
    // in place and happens once, before the chain, since all handlers read the same bytes.
    if (msg.fromTcp && msg.msg_id > kLastClearId && m_crypto.inited())
        m_crypto.decrypt(msg.stream.bytes().data(), msg.stream.size());
    // Done before the handlers: one that answers this reply with a new paired request would
    // otherwise have that request cleared as already answered.
    CheckPair(msg.msg_id);
    auto it = msgHandlers.find(msg.msg_id);
    if (it == msgHandlers.end() || it->second.empty()) return;
    // A handler may register or unregister: run the chain as it was.
    auto chain = it->second;
    for (auto& entry : chain) {
        // The previous handler has moved the read position, so each one starts from the beginning
        // of the body.
        msg.stream.set_position(0);
        // One faulty handler must not cost the messages behind it, nor their order.
        try {
            entry.handler(msg.stream);
        } catch (const std::exception& e) {
            eng::Log::Exception(e);
        } catch (...) {
            eng::Log::Error("Handler of message " + std::to_string(msg.msg_id) + " failed");
        }
    }
}

void ClientSession::CheckPair(uint16_t id) {
    if (requestMsgID == 0) return;
    auto it = msgPair.find(requestMsgID);
    // With request 100 paired to reply 101, only a 101 releases the slot. Other messages leave the
    // request pending and its timeout running.
    if (it == msgPair.end() || it->second != id) return;
    DropRequest();
    PairMsgReSendTimes = 0;
}

void ClientSession::StateStep() {
    switch (status) {
        case ESS_Connect:
            IsConnected = false;
            // Every connection starts in the clear; clearing later would drop a
            // key that arrived in the same frame as the connect result.
            m_crypto.clear_key();
            // A true result only means the attempt has begun. Its outcome arrives later as a
            // kMsgConnect message.
            if (!tcpClient.Connect(serverHost, serverPort)) {
                Stopped(StopReason::ConnectFailed);
            } else {
                status = ESS_Connecting;
                timeout = GameNow() + 15;
            }
            break;
        case ESS_Connecting:
            // IsConnected was set by HandleConnect, possibly earlier in this tick. Until then the
            // case falls through to the shared deadline check.
            if (IsConnected) {
                status = ESS_Gaming;
                // The reply check below fires when the clock is 15 s past this value. A request
                // still pending but not marked for sending therefore gets 25 s from here.
                timeout = GameNow() + 10;
                break;
            }
            [[fallthrough]];
        case ESS_Loading:
            if (GameNow() > timeout) Stopped(StopReason::ConnectTimeout);
            break;
        case ESS_Gaming:
            if (waitingSend) {
                // Cleared before sending, because a failed GeneralSend sets it again for the next
                // connection.
                waitingSend = false;
                if (requestMsgID != 0) {
                    uint16_t id = requestMsgID;
                    auto body = requestMsg.value_or(std::vector<uint8_t>{});
                    bool isProto = requestMsgIsProto;
                    DropRequest();
                    GeneralSend(id, body, isProto);
                }
            } else if (requestMsgID != 0 && GameNow() - timeout > 15) {
                Stopped(StopReason::ReplyTimeout);
            }
            if (RealNow() - heartBeatTimer > heartBeatTickTime) {
                // Stamped before the send, so a failed heartbeat is not repeated until the next
                // interval. HandleHeartBeat measures the lag from this value.
                heartBeatTimer = RealNow();
                SendPacket(kMsgHeartBeat, static_cast<const std::vector<uint8_t>*>(nullptr));
            }
            break;
        case ESS_None:
            break;
    }
}

// --- built-in handlers --------------------------------------------------------------

void ClientSession::HandleConnect(net::NetStream& s) {
    int32_t result = s.ReadInt32();
    std::string where = "Connect " + serverHost + ":" + std::to_string(serverPort);
    if (result == 0) {
        // Only the flag is set here. StateStep moves the session to ESS_Gaming and restarts its
        // timeout.
        IsConnected = true;
        eng::Log::Info(where + " OK!");
    } else {
        eng::Log::Info(where + " Failed!");
        Stopped(StopReason::ConnectFailed);
    }
}

void ClientSession::HandleDisconnect(net::NetStream&) {
    IsConnected = false;
    // In ESS_Connect a new attempt is already requested and must not be cancelled. In ESS_None the
    // session has already stopped, and the recorded reason is kept.
    if (status == ESS_Connecting || status == ESS_Loading || status == ESS_Gaming)
        Stopped(StopReason::Disconnect);
    eng::Log::Error("Disconnect!");
}

void ClientSession::HandleCode(net::NetStream& s) {
    // The whole body is the key. It applies from the next message on, as this one was read in the
    // clear.
    m_crypto.set_key(s.bytes().data(), s.size());
}

void ClientSession::HandleHeartBeat(net::NetStream&) {
    LagTime = static_cast<float>(RealNow() - heartBeatTimer);
    heartBeatS2Ctime = RealNow();
}

// --- HTTP -------------------------------------------------------------------------

namespace {
// Used in the header that HttpPost sends and around the part that UploadVoice builds. The two must
// match, or the receiver cannot find the part.
constexpr const char* kBoundary = "----------GnVv_Bw_nGk_jxyLqfOG_$";
}

bool ClientSession::HttpReplyIdAllowed(uint16_t replyId, const char* what) const {
    // A reply under one of the session's own ids would pass for a connect
    // result, a disconnect, a key or a heartbeat reply.
    if (replyId == kMsgConnect || replyId == kMsgDisconnect || replyId == kMsgKey ||
        replyId == kMsgHeartBeatReply) {
        eng::Log::Error(std::string(what) + " refused: reply id " + std::to_string(replyId) +
                        " is one of the session's own");
        return false;
    }
    return true;
}

bool ClientSession::HttpPost(const std::string& url, const uint8_t* body, size_t length, uint16_t replyId,
                             bool binary) {
    if (!HttpReplyIdAllowed(replyId, "HttpPost")) return false;
    net::HttpRequest rq;
    rq.url = url;
    rq.post = true;
    rq.contentType = std::string("multipart/form-data; boundary=") + kBoundary;
    rq.acceptAny = true;
    if (body && length > 0) rq.body.assign(body, body + length);
    rq.binary = binary;
    rq.replyId = replyId;
    // The result only says whether the request was started. The answer comes through the message
    // queue under replyId, to handlers registered for that id.
    return http_->Start(std::move(rq), "HttpPost", RealNow());
}

bool ClientSession::UploadVoice(const std::string& url, const std::vector<uint8_t>& audio, uint16_t replyId) {
    std::string head = std::string("--") + kBoundary + "\r\nContent-Type:audio/amr\r\n\r\n";
    std::string tail = std::string("\r\n--") + kBoundary + "\r\n\r\n";
    // The audio bytes are placed unchanged between the part header and the closing line, so the
    // body is binary although its frame is text.
    std::vector<uint8_t> body(head.begin(), head.end());
    body.insert(body.end(), audio.begin(), audio.end());
    body.insert(body.end(), tail.begin(), tail.end());
    return HttpPost(url, body.data(), body.size(), replyId, false);
}

bool ClientSession::HttpGet(const std::string& url, uint16_t replyId, bool binary,
                            const std::optional<std::vector<uint8_t>>& userData) {
    if (!HttpReplyIdAllowed(replyId, "HttpGet")) return false;
    net::HttpRequest rq;
    rq.url = url;
    rq.contentType = "application/x-www-form-urlencoded";
    rq.binary = binary;
    // Passed along with the request as given, and an absent value stays distinct from an empty
    // one.
    rq.userData = userData;
    rq.replyId = replyId;
    return http_->Start(std::move(rq), "HttpGet", RealNow());
}
