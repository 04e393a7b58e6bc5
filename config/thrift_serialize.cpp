#include "config/thrift_serialize.h"

#include <thrift/TConfiguration.h>
#include <thrift/protocol/TCompactProtocol.h>
#include <thrift/protocol/TProtocolException.h>
#include <thrift/transport/TBufferTransports.h>

#include <algorithm>
#include <climits>
#include <new>

#include "config/table_wire.h"

namespace Communication {

namespace tp = apache::thrift::protocol;
namespace tt = apache::thrift::transport;

namespace {

constexpr int kRecursionLimit = 64;
constexpr int kMaxFrame = apache::thrift::TConfiguration::DEFAULT_MAX_FRAME_SIZE;  // unused by memory buffers

// No length a resource declares can exceed its byte count: every string byte
// and every list element takes at least one byte on the wire. So both limits
// are the byte count, and no declared size can run ahead of the resource
// (what the rows then take in memory is bounded below). The message-size bound leaves room for list headers
// that announce a wider element type than the one the schema reads (their
// element type is not checked).
int32_t LimitFor(size_t size) {
    return static_cast<int32_t>(std::min<size_t>(size, INT32_MAX));
}

int MessageBoundFor(size_t size) {
    const size_t bound =
        size > (static_cast<size_t>(INT_MAX) - 64) / 8 ? static_cast<size_t>(INT_MAX) : size * 8 + 64;
    return static_cast<int>(bound);
}

// What a read may allocate: the game's own tables take under ten times their
// bytes; a hostile one of empty rows would take hundreds. The floor serves
// small tables of sparse rows, the cap any table at all.
constexpr size_t kMemoryPerByte = 32;
constexpr size_t kMemoryFloor = size_t{4} << 20;
constexpr size_t kMemoryCap = size_t{64} << 20;

size_t MemoryBoundFor(size_t size) {
    if (size >= (kMemoryCap - kMemoryFloor) / kMemoryPerByte) return kMemoryCap;
    return kMemoryFloor + size * kMemoryPerByte;
}

}  // namespace

void ThriftSerialize::DeSerialize(TBase* tbase, const std::vector<uint8_t>* bytes) {
    if (!tbase || !bytes) return;
    DeSerialize(*tbase, bytes->data(), bytes->size());
}

void ThriftSerialize::DeSerialize(TBase& tbase, const uint8_t* data, size_t size) {
    if (DeSerializeDirect(tbase, data, size)) return;
    DeSerializeWithRuntime(tbase, data, size);
}

bool ThriftSerialize::DeSerializeDirect(TBase& tbase, const uint8_t* data, size_t size) {
    if (size == 0 || size > UINT32_MAX) return false;
    return tbase.ReadDirect(data, size, MemoryBoundFor(size));
}

void ThriftSerialize::DeSerializeWithRuntime(TBase& tbase, const uint8_t* data, size_t size) {
    if (size > UINT32_MAX)
        throw tp::TProtocolException(tp::TProtocolException::SIZE_LIMIT, "table resource too large");
    static uint8_t none = 0;
    uint8_t* base = size ? const_cast<uint8_t*>(data) : &none;  // observed, never written
    auto config =
        std::make_shared<apache::thrift::TConfiguration>(MessageBoundFor(size), kMaxFrame, kRecursionLimit);
    auto buffer = std::make_shared<tt::TMemoryBuffer>(base, static_cast<uint32_t>(size),
                                                      tt::TMemoryBuffer::OBSERVE, config);
    tp::TCompactProtocolT<tt::TMemoryBuffer> protocol(buffer, LimitFor(size), LimitFor(size));
    tables::wire::ReadBudget budget(MemoryBoundFor(size));
    try {
        tbase.Read(protocol);
    } catch (const std::bad_alloc&) {
        throw tp::TProtocolException(tp::TProtocolException::SIZE_LIMIT,
                                     "out of memory while reading a table");
    }
}

std::optional<std::vector<uint8_t>> ThriftSerialize::Serialize(const TBase* tbase) {
    if (!tbase) return std::nullopt;
    auto config = std::make_shared<apache::thrift::TConfiguration>(INT_MAX, kMaxFrame, kRecursionLimit);
    auto buffer = std::make_shared<tt::TMemoryBuffer>(64, config);
    tp::TCompactProtocolT<tt::TMemoryBuffer> protocol(buffer);
    tbase->Write(protocol);
    uint8_t* out = nullptr;
    uint32_t len = 0;
    buffer->getBuffer(&out, &len);
    return std::vector<uint8_t>(out, out + len);
}

}  // namespace Communication
