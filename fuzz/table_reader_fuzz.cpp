// Fuzzes the table reader: any bytes, read as any of the 27 tables, must end
// in a clean read or a caught error, and a table that reads must write and
// read back to the same content. What the direct reader takes the runtime
// reads to the same table; what it declines it leaves untouched.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

#include "config/table_json.h"
#include "config/thrift_serialize.h"

namespace {

// The table written back, or nothing where it cannot be (a required list absent).
std::optional<std::vector<uint8_t>> Encoded(const TBase& t) {
    try {
        return Communication::ThriftSerialize::Serialize(&t);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void CheckDirectAgainstRuntime(const tables::TableSchema& schema, const uint8_t* data, size_t size) {
    auto direct = schema.make();
    const auto untouched = Encoded(*direct);
    if (!Communication::ThriftSerialize::DeSerializeDirect(*direct, data, size)) {
        if (Encoded(*direct) != untouched) __builtin_trap();
        return;
    }
    auto runtime = schema.make();
    try {
        Communication::ThriftSerialize::DeSerializeWithRuntime(*runtime, data, size);
    } catch (const std::exception&) {
        __builtin_trap();
    }
    if (Encoded(*direct) != Encoded(*runtime)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const auto& schemas = tables::AllTableSchemas();
    const tables::TableSchema& schema = schemas[data[0] % schemas.size()];
    CheckDirectAgainstRuntime(schema, data + 1, size - 1);
    auto table = schema.make();
    bool read = true;
    try {
        Communication::ThriftSerialize::DeSerialize(*table, data + 1, size - 1);
    } catch (const std::exception&) {
        read = false;
    }
    (void)table->ToString();
    tables::Json json;
    try {
        schema.toJson(*table, json);
    } catch (const tables::TableJsonError&) {
        return 0;  // a text that is not UTF-8
    }
    if (!read) return 0;
    // A table that read completely writes and reads back to the same content.
    std::optional<std::vector<uint8_t>> bytes;
    try {
        bytes = Communication::ThriftSerialize::Serialize(table.get());
    } catch (const std::exception&) {
        return 0;  // a row map holding no record cannot happen from a read, but stay total
    }
    auto again = schema.make();
    Communication::ThriftSerialize::DeSerialize(*again, bytes->data(), bytes->size());
    tables::Json json2;
    schema.toJson(*again, json2);
    if (json != json2) __builtin_trap();
    return 0;
}
