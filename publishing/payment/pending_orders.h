#pragma once
// Paid orders whose items are not delivered yet: kept in "pendingorders.json"
// in the save folder from the moment the payment app reports them paid until
// their grant is saved, so that a query that fails or a game that is killed
// on the way loses none. Each is asked about again (at the next start and
// before each new purchase) and delivered late. The file is a JSON array of
// objects {"channel", "orderNo", "productId", "price", "time", "name",
// "itemType", "itemNum", "tries", "grant"}, written whole with tmp, fsync and
// rename.
//
// "grant" is set just before the items are granted: the fingerprint of the
// player's save as it was then. An entry found with it at a later start was
// confirmed; if the player's save has changed since, the grant was saved and
// the entry only goes, otherwise the grant never landed and is made.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PendingOrder {
    std::string channel;  // "alipay" or "wechat": which trade query confirms it
    std::string orderNo;  // the number the trade query asks about
    std::string productId;
    int32_t price = 0;  // fen
    int64_t time = 0;   // when it was paid, Unix seconds
    std::string name;
    std::string itemType;
    int32_t itemNum = 0;
    int32_t tries = 0;  // trade queries made for it since it was kept
    std::string grant;  // "" until its grant begins (see above)
    bool operator==(const PendingOrder&) const = default;
};

class PendingOrders {
  public:
    static constexpr const char* kFileName = "pendingorders.json";
    static constexpr size_t kMaxEntries = 32;
    static constexpr int32_t kMaxTries = 10;

    // The entries of a file's text; nullopt when it is not a JSON array.
    // Entries without a known channel or an order number, or with values of
    // the wrong kind, are left out (counted in `skipped`).
    static std::optional<std::vector<PendingOrder>> Parse(const std::string& text, int* skipped = nullptr);
    static std::string Dump(const std::vector<PendingOrder>& orders);

    static std::string Path();
    // The kept entries; a file that does not read is set aside (logged) and
    // reads as none.
    static std::vector<PendingOrder> Load();
    // False (logged) when the file could not be written.
    static bool Save(const std::vector<PendingOrder>& orders);

    // Keeps one more order (one of the same channel and number is replaced,
    // keeping a grant mark it has); when full, the oldest is dropped, with a
    // log. False (logged) when the file could not be written.
    static bool Add(const PendingOrder& order);
    // False (logged) when the file could not be written; a missing entry is
    // removed already.
    static bool Remove(const std::string& channel, const std::string& orderNo);
    // Sets (or, with "", clears) the entry's grant mark; false when there is
    // no such entry or the file could not be written.
    static bool MarkGrant(const std::string& channel, const std::string& orderNo, const std::string& mark);
    // Counts one more trade query for the entry.
    static void CountTry(const std::string& channel, const std::string& orderNo);
};
