#pragma once
// Two event hubs beside GameEventMgr: camera logic events, and server
// messages by id. Each knows its events from the start and refuses others.
#include <cstdint>
#include <map>
#include <memory>

#include "core/game_event_mgr.h"
#include "core/singleton.h"

enum class ELoigc_Event : int32_t {
    Camera_HitClick = 0,
    Camera_HitTarget = 1,
    Camera_HitTrigger = 2,
    Camera_HitMove = 3,
    Camera_Double = 4,
};

const char* ELoigcEventName(ELoigc_Event e);

class LogicEventMgr : public Singleton<LogicEventMgr> {
  public:
    void RegisterLogicEvent(ELoigc_Event e, const HandlerEvent& handler);
    EventBase* GetLogicEvent(ELoigc_Event e);
    void UnRegisterLogicEvent(ELoigc_Event e, const HandlerEvent& handler);
    void ExecuteLogicEvent(ELoigc_Event e, const EventArg& arg = {});

  private:
    friend class Singleton<LogicEventMgr>;
    LogicEventMgr();
    ~LogicEventMgr() override = default;
    std::map<ELoigc_Event, std::shared_ptr<EventBase>> m_LogicEventDic;
};

// Message ids come from the server message constants whose names start with
// "SC_"; this build declares none, so every id is unknown.
class MessageEventMgr : public Singleton<MessageEventMgr> {
  public:
    void RegisterMsgEvent(int32_t id, const HandlerEvent& handler);
    EventBase* GetMsgEvent(int32_t id);
    void UnRegisterMsgEvent(int32_t id, const HandlerEvent& handler);
    void ExecuteMsgEvent(int32_t id, const EventArg& message);

  private:
    friend class Singleton<MessageEventMgr>;
    MessageEventMgr();
    ~MessageEventMgr() override = default;
    std::map<int32_t, std::shared_ptr<EventBase>> m_MsgEventDic;
};
