#pragma once
// The JSON form of the tables, as people edit them in content/tables and as
// qorv-tables prints them: one object per row keyed by the schema's field
// names in field-id order; required fields always, optional fields only when
// set (and present).
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "config/table_base.h"

namespace tables {

using Json = nlohmann::ordered_json;

// A conversion error; the message names the row and the field
// ("Data[3] (id 12).open_type: ...").
class TableJsonError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

bool IsValidUtf8(std::string_view s);

// One field of a record, as the schema declares it.
struct FieldDesc {
    int16_t id;
    const char* name;  // IDL name
    const char* type;  // "i32", "i8", "bool", "string", "list<i32>", "list<string>"
    bool required;
};

// One table struct of the schema, reachable by its record's name.
struct TableSchema {
    const char* record;             // "HeroConfig"
    const char* table;              // "HeroConfigTable"
    bool keyed;                     // rows in a map under an i32 key ("skillBaseConfigMap")
    std::vector<FieldDesc> fields;  // of the record, in id order
    std::unique_ptr<TBase> (*make)();
    // Fills `out` with every row of the table. A text that is not UTF-8 is
    // left out of its row, and the error thrown at the end names each one.
    void (*toJson)(const TBase& table, Json& out);
    void (*fromJson)(TBase& table, const Json& in);
};

// The 27 tables of the schema, in schema order.
const std::vector<TableSchema>& AllTableSchemas();
const TableSchema* FindTableSchema(std::string_view record);

// Writes rows one per line: {"Data":[\n{...},\n{...}\n]}. Any JSON parser
// reads it; the layout keeps content files diffable row by row.
std::string DumpTableJson(const Json& table);

namespace json {

std::string RowPath(const std::string& listPath, size_t index, const Json& row);

int32_t ToI32(const Json& v, const std::string& path);
int8_t ToByte(const Json& v, const std::string& path);
bool ToBool(const Json& v, const std::string& path);
std::string ToText(const Json& v, const std::string& path);
std::vector<int32_t> ToI32List(const Json& v, const std::string& path);
std::vector<std::string> ToTextList(const Json& v, const std::string& path);
const Json& ExpectArray(const Json& v, const std::string& path);
void ExpectObject(const Json& v, const std::string& path, const char* type);
[[noreturn]] void UnknownField(const std::string& path, const std::string& key, const char* type);
[[noreturn]] void MissingField(const std::string& path, const char* key);

// Texts that could not be written, each as "field: what"; with none given,
// the first such text throws instead.
using Problems = std::vector<std::string>;

void PutText(Json& row, const char* key, const std::string& s, Problems* problems);
void PutTextList(Json& row, const char* key, const TextList& l, Problems* problems);
// Prefixes the problems from index `from` on with the row's path.
void PrefixProblems(Problems* problems, size_t from, const std::string& at);
void ThrowIfAny(const Problems& problems);
Json FromI32List(const I32List& l);

}  // namespace json
}  // namespace tables
