/*
 * Carries table values between records and JSON, refusing what the other side could not hold. On
 * the way in, the To and Expect helpers check each value's kind and range and throw TableJsonError
 * with the path of the bad value. On the way out, the Put helpers check text for UTF-8 before it
 * enters the JSON, and either throw or collect problems, which PrefixProblems then places and
 * ThrowIfAny reports together. DumpTableJson gives the finished JSON its line layout.
 */
#include "config/table_json.h"

#include <limits>

#include "engine/json_int.h"

namespace tables {

// Decodes each sequence to its code point, because the right byte pattern alone is not enough. E2
// 82 AC gives 0x20AC and passes; C0 80 has the pattern of two bytes but gives 0, below 0x80, and
// fails.
bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        uint32_t cp;
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is invalid; this also keeps the reads below in
        // bounds.
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
            cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

const TableSchema* FindTableSchema(std::string_view record) {
    for (const TableSchema& s : AllTableSchemas())
        if (record == s.record) return &s;
    return nullptr;
}

// Puts each row on its own line when the table is an object with one array field: two rows give
// four lines, the opening, the two rows and the closing. Other shapes are dumped on one line.
std::string DumpTableJson(const Json& table) {
    if (!table.is_object() || table.size() != 1 || !table.begin().value().is_array())
        return table.dump() + "\n";
    const auto it = table.begin();
    std::string out = "{" + Json(it.key()).dump() + ":[";
    bool first = true;
    for (const Json& row : it.value()) {
        out += first ? "\n" : ",\n";
        out += row.dump();
        first = false;
    }
    // With no rows `first` is still true, so the brackets close on the same line as "[]".
    out += first ? "]}\n" : "\n]}\n";
    return out;
}

namespace json {

namespace {
// Keeps the quoted value to 40 bytes: 37 of its own and the dots.
std::string Got(const Json& v) {
    std::string s = v.dump();
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}
[[noreturn]] void Bad(const std::string& path, const std::string& what, const Json& v) {
    throw TableJsonError(path + ": expected " + what + ", got " + Got(v));
}
// The range is checked on 64 bits, so the callers' narrowing casts cannot change the value.
int64_t Integer(const Json& v, const std::string& path, const char* what, int64_t lo, int64_t hi) {
    const auto x = eng::JsonIntIn(v, lo, hi);
    if (!x) Bad(path, what, v);
    return *x;
}
}  // namespace

// Builds a path such as "data[3] (id 12)". The row is not yet checked here, so the id is added
// only if it is an integer.
std::string RowPath(const std::string& listPath, size_t index, const Json& row) {
    std::string p = listPath + "[" + std::to_string(index) + "]";
    if (row.is_object()) {
        auto it = row.find("id");
        if (it != row.end() && it->is_number_integer()) p += " (id " + it->dump() + ")";
    }
    return p;
}

int32_t ToI32(const Json& v, const std::string& path) {
    return static_cast<int32_t>(Integer(v, path, "an i32 number", std::numeric_limits<int32_t>::min(),
                                        std::numeric_limits<int32_t>::max()));
}

int8_t ToByte(const Json& v, const std::string& path) {
    return static_cast<int8_t>(Integer(v, path, "a byte number (-128 to 127)", -128, 127));
}

bool ToBool(const Json& v, const std::string& path) {
    if (!v.is_boolean()) Bad(path, "true or false", v);
    return v.get<bool>();
}

std::string ToText(const Json& v, const std::string& path) {
    if (!v.is_string()) Bad(path, "a string", v);
    return v.get<std::string>();
}

std::vector<int32_t> ToI32List(const Json& v, const std::string& path) {
    const Json& arr = ExpectArray(v, path);
    std::vector<int32_t> out;
    out.reserve(arr.size());
    for (size_t i = 0; i < arr.size(); ++i)
        out.push_back(ToI32(arr[i], path + "[" + std::to_string(i) + "]"));
    return out;
}

std::vector<std::string> ToTextList(const Json& v, const std::string& path) {
    const Json& arr = ExpectArray(v, path);
    std::vector<std::string> out;
    out.reserve(arr.size());
    for (size_t i = 0; i < arr.size(); ++i)
        out.push_back(ToText(arr[i], path + "[" + std::to_string(i) + "]"));
    return out;
}

// Returns `v` itself, not a copy, so the result lives only as long as the argument.
const Json& ExpectArray(const Json& v, const std::string& path) {
    if (!v.is_array()) Bad(path, "an array", v);
    return v;
}

// An empty path stands for the top level and is shown as "table".
void ExpectObject(const Json& v, const std::string& path, const char* type) {
    if (!v.is_object())
        Bad(path.empty() ? std::string("table") : path, std::string("an object (") + type + ")", v);
}

void UnknownField(const std::string& path, const std::string& key, const char* type) {
    throw TableJsonError((path.empty() ? std::string() : path + ": ") + "field \"" + key + "\" is not in " +
                         type);
}

void MissingField(const std::string& path, const char* key) {
    throw TableJsonError((path.empty() ? std::string() : path + ": ") + "required field \"" + key +
                         "\" is missing");
}

namespace {
// Without a problem list the first bad text throws; with one it is noted and the caller goes on,
// leaving that field out of the row.
void NotUtf8(const std::string& path, Problems* problems) {
    const std::string what = path + ": text is not valid UTF-8";
    if (!problems) throw TableJsonError(what);
    problems->push_back(what);
}
}  // namespace

void PutText(Json& row, const char* key, const std::string& s, Problems* problems) {
    if (IsValidUtf8(s))
        row[key] = s;
    else
        NotUtf8(key, problems);
}

void PutTextList(Json& row, const char* key, const TextList& l, Problems* problems) {
    // Starting from an array makes an empty list come out as [] and not null.
    Json arr = Json::array();
    for (size_t i = 0; i < l.size(); ++i) {
        if (!IsValidUtf8(l.items()[i])) {
            NotUtf8(std::string(key) + "[" + std::to_string(i) + "]", problems);
            return;  // the whole list stays out, never a shortened copy
        }
        arr.push_back(l.items()[i]);
    }
    row[key] = std::move(arr);
}

// `from` is the list's size before the row was written, so earlier entries keep their paths. `at`
// must bring its own separator.
void PrefixProblems(Problems* problems, size_t from, const std::string& at) {
    if (!problems) return;
    for (size_t i = from; i < problems->size(); ++i) (*problems)[i] = at + (*problems)[i];
}

void ThrowIfAny(const Problems& problems) {
    if (problems.empty()) return;
    // A hostile table can hold a bad text in every row: name the first few.
    constexpr size_t kNamed = 20;
    // With 23 problems the text names 20, joined by semicolons, and ends in "and 3 more".
    std::string all;
    for (size_t i = 0; i < problems.size() && i < kNamed; ++i) all += (i ? "; " : "") + problems[i];
    if (problems.size() > kNamed) all += "; and " + std::to_string(problems.size() - kNamed) + " more";
    throw TableJsonError(all);
}

Json FromI32List(const I32List& l) {
    Json arr = Json::array();
    for (int32_t x : l) arr.push_back(x);
    return arr;
}

}  // namespace json
}  // namespace tables
