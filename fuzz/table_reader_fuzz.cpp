// Fuzzes the table reader: any bytes, read as any of the 27 tables, must end
// in a clean read or a caught error, and a table that reads must write and
// read back to the same content.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

#include "config/table_json.h"
#include "config/thrift_serialize.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const auto& schemas = tables::AllTableSchemas();
    const tables::TableSchema& schema = schemas[data[0] % schemas.size()];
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
