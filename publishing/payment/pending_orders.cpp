#include "publishing/payment/pending_orders.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "core/file_path.h"
#include "engine/log.h"
#include "save/atomic_file.h"

namespace {
using nlohmann::ordered_json;

template <class T>
bool IntIn(const ordered_json& v, T* out) {
    if (!v.is_number_integer()) return false;
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<T>::max())) return false;
        *out = static_cast<T>(u);
        return true;
    }
    int64_t i = v.get<int64_t>();
    if (i < std::numeric_limits<T>::min() || i > std::numeric_limits<T>::max()) return false;
    *out = static_cast<T>(i);
    return true;
}

bool Read(const ordered_json& j, PendingOrder* o) {
    if (!j.is_object()) return false;
    auto text = [&](const char* key, std::string* out, bool required) {
        auto it = j.find(key);
        if (it == j.end()) return !required;
        if (!it->is_string()) return false;
        *out = it->get<std::string>();
        return !required || !out->empty();
    };
    auto number = [&](const char* key, auto* out) {
        auto it = j.find(key);
        return it == j.end() || IntIn(*it, out);
    };
    if (!text("channel", &o->channel, true) || (o->channel != "alipay" && o->channel != "wechat"))
        return false;
    return text("orderNo", &o->orderNo, true) && text("productId", &o->productId, false) &&
           number("price", &o->price) && number("time", &o->time) && text("name", &o->name, false) &&
           text("itemType", &o->itemType, false) && number("itemNum", &o->itemNum) &&
           number("tries", &o->tries) && o->tries >= 0;
}
}  // namespace

std::optional<std::vector<PendingOrder>> PendingOrders::Parse(const std::string& text, int* skipped) {
    ordered_json j = ordered_json::parse(text, nullptr, false);
    if (!j.is_array()) return std::nullopt;
    std::vector<PendingOrder> out;
    int bad = 0;
    for (const auto& e : j) {
        PendingOrder o;
        if (Read(e, &o))
            out.push_back(std::move(o));
        else
            ++bad;
    }
    if (skipped) *skipped = bad;
    return out;
}

std::string PendingOrders::Dump(const std::vector<PendingOrder>& orders) {
    ordered_json j = ordered_json::array();
    for (const auto& o : orders)
        j.push_back({{"channel", o.channel},
                     {"orderNo", o.orderNo},
                     {"productId", o.productId},
                     {"price", o.price},
                     {"time", o.time},
                     {"name", o.name},
                     {"itemType", o.itemType},
                     {"itemNum", o.itemNum},
                     {"tries", o.tries}});
    // Texts come from the caller and the payment apps: bytes that are not
    // UTF-8 are replaced rather than losing the whole file.
    return j.dump(1, '\t', false, ordered_json::error_handler_t::replace) + "\n";
}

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

void PendingOrders::Add(const PendingOrder& order) {
    std::vector<PendingOrder> all = Load();
    std::erase_if(
        all, [&](const PendingOrder& o) { return o.channel == order.channel && o.orderNo == order.orderNo; });
    while (all.size() >= kMaxEntries) {
        eng::Log::Error("[Pub_Pay] pending orders full; dropped the oldest: " + all.front().channel + " " +
                        all.front().orderNo);
        all.erase(all.begin());
    }
    all.push_back(order);
    Save(all);
}

void PendingOrders::Remove(const std::string& channel, const std::string& orderNo) {
    std::vector<PendingOrder> all = Load();
    if (std::erase_if(all,
                      [&](const PendingOrder& o) { return o.channel == channel && o.orderNo == orderNo; }))
        Save(all);
}

void PendingOrders::CountTry(const std::string& channel, const std::string& orderNo) {
    std::vector<PendingOrder> all = Load();
    for (auto& o : all)
        if (o.channel == channel && o.orderNo == orderNo) {
            ++o.tries;
            Save(all);
            return;
        }
}
