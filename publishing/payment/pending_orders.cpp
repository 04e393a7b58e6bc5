/*
 * Keeps the list of paid but undelivered orders on disk and holds no copy of it in memory. Each
 * change loads the whole list, edits it and writes the whole list back, so a caller's own vector
 * goes stale as soon as another change is made. An order is found by its channel and number
 * together.
 */
#include "publishing/payment/pending_orders.h"

#include <nlohmann/json.hpp>

#include "core/file_path.h"
#include "engine/log.h"
#include "save/atomic_file.h"

std::string PendingOrders::Path() {
    return FilePath::GetDataFilePath(kFileName, false);
}

std::vector<PendingOrder> PendingOrders::Load() {
    const std::string path = Path();
    save::FileRead r = save::ReadWholeFile(path);
    if (r.status == save::FileReadStatus::Missing) return {};
    int skipped = 0;
    std::optional<std::vector<PendingOrder>> orders;
    if (r.status == save::FileReadStatus::Ok)
        orders = Parse(std::string(r.bytes.begin(), r.bytes.end()), &skipped);
    // Both a failed read and text that does not parse leave `orders` empty and end here. The file
    // is set aside before the empty list is returned, because the next Save writes to the same
    // path.
    if (!orders) {
        std::string error;
        std::string aside = save::SetAside(path, &error);
        eng::Log::Error("[Pub_Pay] pending orders file does not read; set aside as " +
                        (aside.empty() ? "<not moved: " + error + ">" : aside));
        return {};
    }
    if (skipped > 0)
        eng::Log::Error("[Pub_Pay] pending orders file: skipped " + std::to_string(skipped) + " bad entries");
    return *orders;
}

bool PendingOrders::Save(const std::vector<PendingOrder>& orders) {
    const std::string text = Dump(orders);
    std::string error;
    if (!save::WriteFileAtomic(Path(), {reinterpret_cast<const uint8_t*>(text.data()), text.size()},
                               &error)) {
        eng::Log::Error("[Pub_Pay] pending orders could not be written: " + error);
        return false;
    }
    return true;
}

bool PendingOrders::Add(const PendingOrder& order) {
    std::vector<PendingOrder> all = Load();
    // The new entry goes to the back with the caller's `tries`; only the old grant mark is carried
    // over.
    PendingOrder kept = order;
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (it->channel != order.channel || it->orderNo != order.orderNo) continue;
        // A grant that began is never forgotten.
        if (kept.grant.empty()) kept.grant = it->grant;
        all.erase(it);
        break;
    }
    // Runs after the replaced entry is gone: with 32 kept, a new order drops one, while a
    // replacement finds 31 and drops none.
    while (all.size() >= kMaxEntries) {
        eng::Log::Error("[Pub_Pay] pending orders full; dropped the oldest: " + all.front().channel + " " +
                        all.front().orderNo);
        all.erase(all.begin());
    }
    all.push_back(std::move(kept));
    return Save(all);
}

bool PendingOrders::Remove(const std::string& channel, const std::string& orderNo) {
    std::vector<PendingOrder> all = Load();
    // Nothing is written when nothing matched.
    if (std::erase_if(all,
                      [&](const PendingOrder& o) { return o.channel == channel && o.orderNo == orderNo; }))
        return Save(all);
    return true;
}

bool PendingOrders::MarkGrant(const std::string& channel, const std::string& orderNo,
                              const std::string& mark) {
    std::vector<PendingOrder> all = Load();
    for (auto& o : all)
        if (o.channel == channel && o.orderNo == orderNo) {
            o.grant = mark;
            return Save(all);
        }
    return false;
}

void PendingOrders::CountTry(const std::string& channel, const std::string& orderNo) {
    std::vector<PendingOrder> all = Load();
    for (auto& o : all)
        if (o.channel == channel && o.orderNo == orderNo) {
            ++o.tries;
            // A failed write only loses this count, so its result is not passed on.
            Save(all);
            return;
        }
}
