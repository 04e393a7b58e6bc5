#pragma once
// Turns the bytes of a table resource into a table object and back. A table
// resource is the bare compact encoding of one table struct: no header,
// length or checksum; bytes after its stop field are never read.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "config/table_base.h"

namespace Communication {

class ThriftSerialize {
  public:
    // Reads the table from the bytes into `tbase`. An absent table or byte
    // array reads nothing. Failures of the runtime (input ending early,
    // malformed encoding, nesting deeper than 64) and the invalid-data error
    // of a missing required field are passed on; the table then keeps what it
    // read before the failure (complete rows only). A read that would take
    // more memory than a fixed multiple of the byte count (with a floor, and a
    // cap for any table) fails with invalid data; running out of memory is
    // reported as a protocol error as well.
    static void DeSerialize(TBase* tbase, const std::vector<uint8_t>* bytes);
    static void DeSerialize(TBase& tbase, const uint8_t* data, size_t size);

    // DeSerialize is these two: the direct reader first, which takes the
    // plain encoding our writer makes straight from the bytes, and declines
    // anything else (false, the table untouched); then the Thrift runtime,
    // which reads whatever the direct reader declined. Apart, so that tests
    // can hold the two to the same values.
    static bool DeSerializeDirect(TBase& tbase, const uint8_t* data, size_t size);
    static void DeSerializeWithRuntime(TBase& tbase, const uint8_t* data, size_t size);

    // The encoding of the table, or nothing for an absent table. Failures of
    // Write (an absent required text or list) are passed on.
    static std::optional<std::vector<uint8_t>> Serialize(const TBase* tbase);
};

}  // namespace Communication
