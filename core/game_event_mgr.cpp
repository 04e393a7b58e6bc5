#include "core/game_event_mgr.h"

#include <algorithm>

void EventBase::AddEvent(const HandlerEvent& handler) {
    if (!m_HandlerStore) m_HandlerStore.emplace();
    if (!handler) return;
    auto& list = *m_HandlerStore;
    if (std::find(list.begin(), list.end(), handler) != list.end()) return;
    list.push_back(handler);
}

int32_t EventBase::DelEvent(const HandlerEvent& handler) {
    if (!handler || !m_HandlerStore) return 0;
    auto& list = *m_HandlerStore;
    auto it = std::find(list.begin(), list.end(), handler);
    if (it != list.end()) {
        size_t index = static_cast<size_t>(it - list.begin());
        list.erase(it);
        // Executions under way keep their place on the handler that was next.
        for (size_t* cursor : cursors)
            if (index < *cursor) --*cursor;
    }
    return static_cast<int32_t>(list.size());
}

void EventBase::Execute(const EventArg& arg) {
    if (!m_HandlerStore) return;
    size_t cursor = 0;
    cursors.push_back(&cursor);
    struct Pop {
        std::vector<size_t*>& c;
        ~Pop() { c.pop_back(); }
    } pop{cursors};
    while (cursor < m_HandlerStore->size()) {
        // A copy: the handler may unregister itself while it runs.
        HandlerEvent handler = (*m_HandlerStore)[cursor++];
        handler(arg);
    }
}

void GameEventMgr::RegisterEvent(int32_t id, const HandlerEvent& handler) {
    auto& slot = m_UIEventDic[id];
    if (!slot) slot = std::make_shared<EventBase>();
    slot->AddEvent(handler);
}

void GameEventMgr::UnRegisterEvent(int32_t id, const HandlerEvent& handler) {
    auto it = m_UIEventDic.find(id);
    if (it == m_UIEventDic.end()) return;
    it->second->DelEvent(handler);
    // Forget the id only when its list is really empty: an empty handler
    // (whose removal also answers 0) must not drop everyone else's.
    if (it->second->Count() == 0) m_UIEventDic.erase(it);
}

void GameEventMgr::ExecuteEvent(int32_t id, const EventArg& arg) {
    auto it = m_UIEventDic.find(id);
    if (it == m_UIEventDic.end()) return;
    std::shared_ptr<EventBase> event = it->second;  // survives being forgotten meanwhile
    event->Execute(arg);
}

void GameEventMgr::CleanAllEvent() {
    m_UIEventDic.clear();
}

size_t GameEventMgr::HandlerCount(int32_t id) const {
    auto it = m_UIEventDic.find(id);
    return it == m_UIEventDic.end() ? 0 : it->second->Count();
}

void EventManager::TriggerEvent(const std::string& name) {
    std::lock_guard lock(mutex);
    auto it = registedCallbacks.find(name);
    if (it == registedCallbacks.end()) return;
    auto* cb = std::any_cast<EventCallback>(&it->second);
    if (!cb || !*cb) return;
    auto copy = *cb;
    copy();
}
