#pragma once
// An event of an ad plug-in. The plug-in raises it on its own threads while
// the game adds and removes handlers from others, so the handler list sits
// behind a lock and a raise calls, outside the lock, the handlers that were
// present when it began, in the order they were added.
//
// Handlers are added under a key: adding under a key already held puts the
// new handler in place of the old one, so a hook is subscribed at most once.
// `Add` answers a ticket; `Remove(key, ticket)` removes only that very
// handler, so a hook that unsubscribes itself late never takes a newer
// handler's place.
//
// A handler that throws is logged; the other handlers still run and the
// plug-in's thread goes on.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/log.h"

namespace platform {

template <class... A>
class PluginEvent {
  public:
    using Handler = std::function<void(A...)>;

    uint64_t Add(const std::string& key, Handler handler) {
        std::lock_guard lock(m_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->key == key) {
                entries_.erase(it);
                break;
            }
        uint64_t ticket = ++lastTicket_;
        entries_.push_back({key, ticket, std::make_shared<const Handler>(std::move(handler))});
        return ticket;
    }
    // Removes the handler under `key`; false when none is held.
    bool Remove(const std::string& key) { return RemoveWhere(key, 0); }
    // Removes the handler under `key` only when it is the one `ticket` names.
    bool Remove(const std::string& key, uint64_t ticket) { return RemoveWhere(key, ticket); }
    bool Has(const std::string& key) const {
        std::lock_guard lock(m_);
        for (auto& e : entries_)
            if (e.key == key) return true;
        return false;
    }
    size_t Count() const {
        std::lock_guard lock(m_);
        return entries_.size();
    }
    void Clear() {
        std::lock_guard lock(m_);
        entries_.clear();
    }

    void Raise(A... args) const {
        std::vector<std::shared_ptr<const Handler>> now;
        {
            std::lock_guard lock(m_);
            for (auto& e : entries_) now.push_back(e.handler);
        }
        for (auto& h : now) {
            try {
                (*h)(args...);
            } catch (const std::exception& e) {
                eng::Log::Exception(e);
            } catch (...) {
                eng::Log::Error("an ad plug-in handler threw");
            }
        }
    }

  private:
    struct Entry {
        std::string key;
        uint64_t ticket;
        std::shared_ptr<const Handler> handler;
    };
    bool RemoveWhere(const std::string& key, uint64_t ticket) {
        std::lock_guard lock(m_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->key == key && (ticket == 0 || it->ticket == ticket)) {
                entries_.erase(it);
                return true;
            }
        return false;
    }
    mutable std::mutex m_;
    std::vector<Entry> entries_;
    uint64_t lastTicket_ = 0;
};

}  // namespace platform
