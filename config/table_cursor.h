#pragma once
// The direct table reader: the compact encoding read straight from the bytes
// in memory, for the generated ReadFrom bodies. It takes only the plain form
// our writer makes (every field of its schema type, list headers of the
// schema's element type, sizes that fit the bytes left, within the memory
// budget) and gives up on anything else by throwing Declined; the caller then
// reads the same bytes again with the Thrift runtime, which decides what such
// input means (skipped fields, the error it fails with, the rows it keeps).
// So whatever this reads whole, the runtime reads to the same values.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "config/table_base.h"

namespace tables::wire {

// Compact type codes of a field header or a list's element type.
enum CompactType : uint8_t {
    kCtTrue = 1,
    kCtFalse = 2,
    kCtByte = 3,
    kCtI32 = 5,
    kCtBinary = 8,
    kCtList = 9,
    kCtMap = 11,
    kCtStruct = 12,
};

struct Declined {};

class Cursor {
  public:
    // `budget` as the runtime read's ReadBudget: the same charges, the same limit.
    Cursor(const uint8_t* data, size_t size, size_t budget) : p_(data), end_(data + size), budget_(budget) {}

    [[noreturn]] static void Decline() { throw Declined{}; }

    size_t Left() const { return static_cast<size_t>(end_ - p_); }

    uint8_t Byte() {
        if (p_ == end_) Decline();
        return *p_++;
    }

    // A varint of up to 10 bytes, as the runtime reads it (bits past 64 dropped).
    uint64_t Varint() {
        if (p_ != end_ && !(*p_ & 0x80)) return *p_++;
        uint64_t v = 0;
        for (int shift = 0, n = 0;; shift += 7) {
            if (p_ == end_ || n == 10) Decline();
            const uint8_t b = *p_++;
            ++n;
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
    }

    int32_t I32() {
        const auto n = static_cast<uint32_t>(Varint());
        return static_cast<int32_t>((n >> 1) ^ (0u - (n & 1)));
    }

    // The next field header: false at the struct's stop. `last` is the
    // struct's previous field id (deltas count from it).
    bool Field(int16_t& last, int16_t& id, uint8_t& type) {
        const uint8_t b = Byte();
        type = b & 0x0f;
        if (type == 0) return false;
        const auto delta = static_cast<int16_t>(b >> 4);
        id = delta ? static_cast<int16_t>(last + delta) : static_cast<int16_t>(I32());
        last = id;
        return true;
    }

    void Charge(size_t bytes) {
        if (bytes > budget_) Decline();
        budget_ -= bytes;
    }

    // Text into `out`; charged as the runtime's ReadText.
    void Text(std::string& out) {
        const size_t n = Size();
        out.assign(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        Charge(TextHeap(n));
    }

    // A list header of element type `elem`: its count, each element at least
    // a byte, the whole list's charge of `cost` per element taken up front.
    size_t ListBegin(uint8_t elem, size_t cost) {
        const uint8_t b = Byte();
        if ((b & 0x0f) != elem) Decline();
        size_t n = b >> 4;
        if (n == 15)
            n = Size();
        else if (n > Left())
            Decline();
        Charge(n * cost);
        return n;
    }

    // A map header of i32 keys and struct values: its count.
    size_t MapBegin(size_t cost) {
        const size_t n = Size();
        if (n != 0 && Byte() != ((kCtI32 << 4) | kCtStruct)) Decline();
        if (n > Left()) Decline();
        Charge(n * cost);
        return n;
    }

  private:
    // A size (string or list count) that the bytes left can hold.
    size_t Size() {
        const auto v = static_cast<int32_t>(Varint());
        if (v < 0 || static_cast<size_t>(v) > Left()) Decline();
        return static_cast<size_t>(v);
    }

    static size_t TextHeap(size_t len) { return len < sizeof(std::string) / 2 ? 0 : len + 1; }

    const uint8_t* p_;
    const uint8_t* end_;
    size_t budget_;
};

// What the runtime's list readers charge an element (table_wire.h).
template <class T>
inline constexpr size_t kElementCost = 2 * sizeof(T);
template <class Row>
inline constexpr size_t kRowElementCost = 2 * sizeof(std::shared_ptr<Row>) + sizeof(Row) + 32;
template <class Row>
inline constexpr size_t kMapEntryCost = 64 + sizeof(Row) + 32;

inline void ReadI32List(Cursor& c, std::optional<I32List>& slot, const char* tag) {
    auto& items = slot.emplace(tag).items();
    const size_t n = c.ListBegin(kCtI32, kElementCost<int32_t>);
    items.resize(n);
    int32_t* out = items.data();
    for (size_t i = 0; i < n; ++i) out[i] = c.I32();
}

inline void ReadTextList(Cursor& c, std::optional<TextList>& slot, const char* tag) {
    auto& items = slot.emplace(tag).items();
    const size_t n = c.ListBegin(kCtBinary, kElementCost<std::string>);
    items.resize(n);
    for (size_t i = 0; i < n; ++i) c.Text(items[i]);
}

// The rows share one block of the list's length.
template <class Row>
void ReadRowList(Cursor& c, std::optional<SafeList<std::shared_ptr<Row>>>& slot, const char* tag) {
    auto& items = slot.emplace(tag).items();
    const size_t n = c.ListBegin(kCtStruct, kRowElementCost<Row>);
    if (n == 0) return;
    auto block = std::make_shared<Row[]>(n);
    for (size_t i = 0; i < n; ++i) block[i].ReadFrom(c);
    items.reserve(n);
    for (size_t i = 0; i < n; ++i) items.emplace_back(block, &block[i]);
}

// A later key replaces the earlier record.
template <class Row>
void ReadRowMap(Cursor& c, std::optional<std::map<int32_t, std::shared_ptr<Row>>>& slot) {
    auto& map = slot.emplace();
    const size_t n = c.MapBegin(kMapEntryCost<Row>);
    for (size_t i = 0; i < n; ++i) {
        const int32_t key = c.I32();
        auto row = std::make_shared<Row>();
        row->ReadFrom(c);
        map[key] = std::move(row);
    }
}

// Reads `table` from the bytes, or declines and leaves it as it was.
template <class T>
bool ReadDirectInto(T& table, const uint8_t* data, size_t size, size_t budget) {
    T read;
    try {
        Cursor c(data, size, budget);
        read.ReadFrom(c);
    } catch (const Declined&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    table.TakeReadFields(std::move(read));
    return true;
}

}  // namespace tables::wire
