#pragma once
// Wire helpers shared by the generated Read and Write bodies. The Thrift
// runtime does the encoding; this only fixes how our records use it.
#include <thrift/protocol/TProtocol.h>
#include <thrift/protocol/TProtocolException.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/table_base.h"

namespace tables::wire {

using apache::thrift::protocol::TProtocol;
using apache::thrift::protocol::TProtocolException;
using apache::thrift::protocol::TType;

// One level of nesting on the protocol, taken back when the scope ends, also
// when the limit check itself throws (the runtime's tracker would leave the
// count raised in that case).
class InputDepth {
  public:
    explicit InputDepth(TProtocol& p) : p_(p) {
        try {
            p_.incrementInputRecursionDepth();
        } catch (...) {
            p_.decrementInputRecursionDepth();
            throw;
        }
    }
    ~InputDepth() { p_.decrementInputRecursionDepth(); }
    InputDepth(const InputDepth&) = delete;
    InputDepth& operator=(const InputDepth&) = delete;

  private:
    TProtocol& p_;
};

class OutputDepth {
  public:
    explicit OutputDepth(TProtocol& p) : p_(p) {
        try {
            p_.incrementOutputRecursionDepth();
        } catch (...) {
            p_.decrementOutputRecursionDepth();
            throw;
        }
    }
    ~OutputDepth() { p_.decrementOutputRecursionDepth(); }
    OutputDepth(const OutputDepth&) = delete;
    OutputDepth& operator=(const OutputDepth&) = delete;

  private:
    TProtocol& p_;
};

// What one table read may allocate. Wire sizes alone do not bound memory: an
// empty row is one byte on the wire and hundreds in memory, so a small
// hostile resource could ask for gigabytes. The readers below charge what
// they allocate to the budget of the read in progress on this thread; past
// its limit the read fails with invalid data. Without a budget (a struct read
// directly from a protocol) nothing is counted.
class ReadBudget {
  public:
    explicit ReadBudget(size_t limit) : limit_(limit), outer_(current_) { current_ = this; }
    ~ReadBudget() { current_ = outer_; }
    ReadBudget(const ReadBudget&) = delete;
    ReadBudget& operator=(const ReadBudget&) = delete;

    static void Charge(size_t bytes) {
        ReadBudget* b = current_;
        if (!b) return;
        b->used_ += bytes;
        if (b->used_ > b->limit_)
            throw TProtocolException(
                TProtocolException::INVALID_DATA,
                "Invalid data: the table needs more than " + std::to_string(b->limit_) + " bytes of memory");
    }
    size_t used() const { return used_; }
    // What the read in progress may still allocate (no bound without one).
    static size_t Remaining() {
        const ReadBudget* b = current_;
        if (!b) return SIZE_MAX;
        return b->used_ >= b->limit_ ? 0 : b->limit_ - b->used_;
    }
    // How many elements of `cost` bytes to reserve for a list that declares
    // `declared`: no more than the budget still allows.
    static size_t Reservable(uint32_t declared, size_t cost) {
        return std::min<size_t>(declared, Remaining() / cost);
    }

  private:
    static inline thread_local ReadBudget* current_ = nullptr;
    size_t limit_;
    size_t used_ = 0;
    ReadBudget* outer_;
};

// Heap bytes a string of `len` characters holds beyond its own object.
inline size_t TextHeap(size_t len) {
    return len < sizeof(std::string) / 2 ? 0 : len + 1;
}

[[noreturn]] inline void MissingRequired() {
    // Invalid data with no message, as the readers of every runtime raise it.
    throw TProtocolException(TProtocolException::INVALID_DATA);
}

[[noreturn]] inline void AbsentOnWrite(const char* field) {
    throw TProtocolException(TProtocolException::INVALID_DATA,
                             std::string("required field ") + field + " is absent");
}

inline int32_t ReadI32(TProtocol& p) {
    int32_t v = 0;
    p.readI32(v);
    return v;
}
inline int8_t ReadByte(TProtocol& p) {
    int8_t v = 0;
    p.readByte(v);
    return v;
}
inline bool ReadBool(TProtocol& p) {
    bool v = false;
    p.readBool(v);
    return v;
}
inline std::string ReadText(TProtocol& p) {
    std::string v;
    p.readString(v);
    ReadBudget::Charge(TextHeap(v.size()));
    return v;
}

// The list is stored before its header is read; elements are read as the
// schema's type whatever the header announces, and each element is appended
// only once it has been read whole (a row that fails halfway stays out).
template <class T, class ReadElem>
void ReadList(TProtocol& p, std::optional<SafeList<T>>& slot, const char* tag, ReadElem&& readElem) {
    slot.emplace(tag);
    TType elemType;
    uint32_t size = 0;
    p.readListBegin(elemType, size);
    // Reserved from the header as far as the budget allows; each element is
    // still charged as it is read, so the bound fails the read where it did
    // when the list grew (rows read before it stay).
    slot->items().reserve(ReadBudget::Reservable(size, 2 * sizeof(T)));
    for (uint32_t i = 0; i < size; ++i) {
        ReadBudget::Charge(2 * sizeof(T));
        slot->push_back(readElem());
    }
    p.readListEnd();
}

// A list of rows: the rows are built in place in blocks that the list's
// pointers share (one allocation per block, not one per row). A block is as
// large as the rest of the list, or as the budget still allows; a row that
// fails halfway is taken out of its block again.
template <class Row>
void ReadRowList(TProtocol& p, std::optional<SafeList<std::shared_ptr<Row>>>& slot, const char* tag) {
    constexpr size_t kPointerCost = 2 * sizeof(std::shared_ptr<Row>);
    constexpr size_t kRowCost = sizeof(Row) + 32;
    slot.emplace(tag);
    TType elemType;
    uint32_t size = 0;
    p.readListBegin(elemType, size);
    slot->items().reserve(ReadBudget::Reservable(size, kPointerCost + kRowCost));
    std::shared_ptr<std::vector<Row>> block;
    for (uint32_t i = 0; i < size; ++i) {
        ReadBudget::Charge(kPointerCost + kRowCost);
        if (!block || block->size() == block->capacity()) {
            block = std::make_shared<std::vector<Row>>();
            // Never grown past its reservation: the pointers into it stay valid.
            block->reserve(std::max<size_t>(1, ReadBudget::Reservable(size - i, kPointerCost + kRowCost)));
        }
        Row& row = block->emplace_back();
        try {
            row.Read(p);
        } catch (...) {
            block->pop_back();
            throw;
        }
        slot->push_back(std::shared_ptr<Row>(block, &row));
    }
    p.readListEnd();
}

template <class Row>
std::shared_ptr<Row> ReadRow(TProtocol& p) {
    // The row and its shared count share one block, plus the allocator's header.
    ReadBudget::Charge(sizeof(Row) + 32);
    auto row = std::make_shared<Row>();
    row->Read(p);
    return row;
}

// A map of rows: the key is read as an i32 and the value as the record,
// whatever the header announces; a later key replaces the earlier record.
template <class Row>
void ReadRowMap(TProtocol& p, std::optional<std::map<int32_t, std::shared_ptr<Row>>>& slot) {
    slot.emplace();
    TType keyType, valueType;
    uint32_t size = 0;
    p.readMapBegin(keyType, valueType, size);
    for (uint32_t i = 0; i < size; ++i) {
        int32_t key = ReadI32(p);
        ReadBudget::Charge(64);  // the map node
        auto row = ReadRow<Row>(p);
        (*slot)[key] = std::move(row);
    }
    p.readMapEnd();
}

inline void WriteI32Field(TProtocol& p, const char* name, int16_t id, int32_t v) {
    p.writeFieldBegin(name, apache::thrift::protocol::T_I32, id);
    p.writeI32(v);
    p.writeFieldEnd();
}
inline void WriteByteField(TProtocol& p, const char* name, int16_t id, int8_t v) {
    p.writeFieldBegin(name, apache::thrift::protocol::T_BYTE, id);
    p.writeByte(v);
    p.writeFieldEnd();
}
inline void WriteBoolField(TProtocol& p, const char* name, int16_t id, bool v) {
    p.writeFieldBegin(name, apache::thrift::protocol::T_BOOL, id);
    p.writeBool(v);
    p.writeFieldEnd();
}
inline void WriteTextField(TProtocol& p, const char* name, int16_t id, const std::string& v) {
    p.writeFieldBegin(name, apache::thrift::protocol::T_STRING, id);
    p.writeString(v);
    p.writeFieldEnd();
}
inline void WriteI32ListField(TProtocol& p, const char* name, int16_t id, const I32List& v) {
    p.writeFieldBegin(name, apache::thrift::protocol::T_LIST, id);
    p.writeListBegin(apache::thrift::protocol::T_I32, static_cast<uint32_t>(v.size()));
    for (int32_t x : v) p.writeI32(x);
    p.writeListEnd();
    p.writeFieldEnd();
}
inline void WriteTextListField(TProtocol& p, const char* name, int16_t id, const TextList& v) {
    p.writeFieldBegin(name, apache::thrift::protocol::T_LIST, id);
    p.writeListBegin(apache::thrift::protocol::T_STRING, static_cast<uint32_t>(v.size()));
    for (const std::string& x : v) p.writeString(x);
    p.writeListEnd();
    p.writeFieldEnd();
}
template <class Row>
void WriteRowListField(TProtocol& p, const char* name, int16_t id, const SafeList<std::shared_ptr<Row>>& v) {
    p.writeFieldBegin(name, apache::thrift::protocol::T_LIST, id);
    p.writeListBegin(apache::thrift::protocol::T_STRUCT, static_cast<uint32_t>(v.size()));
    for (const auto& row : v) {
        if (!row) AbsentOnWrite(name);
        row->Write(p);
    }
    p.writeListEnd();
    p.writeFieldEnd();
}
template <class Row>
void WriteRowMapField(TProtocol& p, const char* name, int16_t id,
                      const std::map<int32_t, std::shared_ptr<Row>>& v) {
    p.writeFieldBegin(name, apache::thrift::protocol::T_MAP, id);
    p.writeMapBegin(apache::thrift::protocol::T_I32, apache::thrift::protocol::T_STRUCT,
                    static_cast<uint32_t>(v.size()));
    for (const auto& [key, row] : v) {
        if (!row) AbsentOnWrite(name);
        p.writeI32(key);
        row->Write(p);
    }
    p.writeMapEnd();
    p.writeFieldEnd();
}

}  // namespace tables::wire
