/*
 * Routes camera events and server messages to handlers through two hubs of the same shape. Each
 * constructor fills a map with one EventBase per known key, and the later calls only look keys up,
 * so registering never adds an event. Handlers are attached to the EventBase found, and executing
 * passes the argument on to it. An unknown key is logged and ignored, as an error when registering
 * and as a warning when unregistering or executing.
 */
#include "net/event_hubs.h"

#include <string>

#include "engine/log.h"

namespace {

// The server message constants of this build (name, id) with the "SC_"
// prefix: there are none.
struct MessageConstant {
    const char* name;
    int32_t id;
};
constexpr MessageConstant* kMessageConstants = nullptr;
constexpr size_t kMessageConstantCount = 0;

std::string EventName(ELoigc_Event e) {
    const char* n = ELoigcEventName(e);
    // The null test matters because a std::string cannot be built from a null pointer. A value
    // outside the enum, such as 7, is logged as "7".
    return n ? std::string(n) : std::to_string(static_cast<int32_t>(e));
}

}  // namespace

const char* ELoigcEventName(ELoigc_Event e) {
    switch (e) {
        case ELoigc_Event::Camera_HitClick:
            return "Camera_HitClick";
        case ELoigc_Event::Camera_HitTarget:
            return "Camera_HitTarget";
        case ELoigc_Event::Camera_HitTrigger:
            return "Camera_HitTrigger";
        case ELoigc_Event::Camera_HitMove:
            return "Camera_HitMove";
        case ELoigc_Event::Camera_Double:
            return "Camera_Double";
    }
    // Reached when a caller casts a number that has no enumerator, so callers must expect null.
    return nullptr;
}

LogicEventMgr::LogicEventMgr() {
    // This relies on the enumerators running from 0 without gaps and on Camera_Double being the
    // last. One added after it stays unknown to the hub until this bound is moved.
    for (int32_t i = 0; i <= static_cast<int32_t>(ELoigc_Event::Camera_Double); ++i)
        m_LogicEventDic.emplace(static_cast<ELoigc_Event>(i), std::make_shared<EventBase>());
}

void LogicEventMgr::RegisterLogicEvent(ELoigc_Event e, const HandlerEvent& handler) {
    auto it = m_LogicEventDic.find(e);
    if (it == m_LogicEventDic.end()) {
        eng::Log::Error("RegisterLogicEvent failed! Event: [" + EventName(e) + "] ");
        return;
    }
    it->second->AddEvent(handler);
}

// The pointer is borrowed, since the hub keeps ownership. An unknown event gives null without a
// log entry.
EventBase* LogicEventMgr::GetLogicEvent(ELoigc_Event e) {
    auto it = m_LogicEventDic.find(e);
    return it == m_LogicEventDic.end() ? nullptr : it->second.get();
}

void LogicEventMgr::UnRegisterLogicEvent(ELoigc_Event e, const HandlerEvent& handler) {
    auto it = m_LogicEventDic.find(e);
    if (it == m_LogicEventDic.end()) {
        eng::Log::Warning("UnRegisterLogicEvent failed! Event: [" + EventName(e) + "] ");
        return;
    }
    it->second->DelEvent(handler);
}

void LogicEventMgr::ExecuteLogicEvent(ELoigc_Event e, const EventArg& arg) {
    auto it = m_LogicEventDic.find(e);
    if (it == m_LogicEventDic.end()) {
        eng::Log::Warning("ExecuteLogicEvent failed! Evnet: [" + EventName(e) + "] ");
        return;
    }
    auto list = it->second;  // a handler may unregister while it runs
    list->Execute(arg);
}

MessageEventMgr::MessageEventMgr() {
    // With a count of 0 the body never runs, so the null table is not read and the map stays
    // empty. Registering, say, id 109 therefore logs an error and attaches nothing.
    for (size_t i = 0; i < kMessageConstantCount; ++i)
        m_MsgEventDic.emplace(kMessageConstants[i].id, std::make_shared<EventBase>());
}

void MessageEventMgr::RegisterMsgEvent(int32_t id, const HandlerEvent& handler) {
    auto it = m_MsgEventDic.find(id);
    if (it == m_MsgEventDic.end()) {
        eng::Log::Error("RegisterMsgEvent failed! ID: [" + std::to_string(id) + "] ");
        return;
    }
    it->second->AddEvent(handler);
}

EventBase* MessageEventMgr::GetMsgEvent(int32_t id) {
    auto it = m_MsgEventDic.find(id);
    return it == m_MsgEventDic.end() ? nullptr : it->second.get();
}

void MessageEventMgr::UnRegisterMsgEvent(int32_t id, const HandlerEvent& handler) {
    auto it = m_MsgEventDic.find(id);
    if (it == m_MsgEventDic.end()) {
        eng::Log::Warning("UnRegisterMsgEvent failed! ID: [" + std::to_string(id) + "] ");
        return;
    }
    it->second->DelEvent(handler);
}

void MessageEventMgr::ExecuteMsgEvent(int32_t id, const EventArg& message) {
    auto it = m_MsgEventDic.find(id);
    if (it == m_MsgEventDic.end()) {
        eng::Log::Warning("ExecuteMsgEvent failed! ID: [" + std::to_string(id) + "] ");
        return;
    }
    // The shared_ptr copy keeps the event alive until Execute returns, independently of the map
    // entry.
    auto list = it->second;
    list->Execute(message);
}
