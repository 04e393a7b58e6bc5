// qorv-tablegen: turns the table schema into C++.
//
//   qorv-tablegen SCHEMA.json OUTDIR
//
// SCHEMA.json is what `thrift --gen json` makes of config/tables.thrift, so
// the Thrift compiler does the parsing and this tool only decides the shape of
// our classes. It writes OUTDIR/tables_gen.{h,cpp} (records and tables with
// Read, Write and ToString) and OUTDIR/tables_json_gen.{h,cpp} (their JSON
// form and the table registry).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

enum class Kind { I32, I8, Bool, Text, I32List, TextList, RowList, RowMap };

struct Field {
    int id = 0;
    std::string name;  // IDL name
    std::string prop;  // property name
    Kind kind = Kind::I32;
    std::string row;  // record struct name for RowList and RowMap
    bool required = false;
};

struct Struct {
    std::string name;
    std::string ns;  // "A::B" or empty
    bool keyed = false;
    std::vector<Field> fields;
    std::string Qualified() const { return ns.empty() ? "::" + name : "::" + ns + "::" + name; }
};

[[noreturn]] void Fail(const std::string& msg) {
    throw std::runtime_error(msg);
}

std::string Prop(const std::string& idl) {
    std::string p = idl;
    if (!p.empty() && p[0] >= 'a' && p[0] <= 'z') p[0] = static_cast<char>(p[0] - 'a' + 'A');
    return p;
}

std::string Annotation(const json& node, const char* key) {
    if (node.contains("annotations") && node["annotations"].contains(key))
        return node["annotations"][key].get<std::string>();
    return {};
}

Field ParseField(const std::string& owner, const json& f) {
    Field out;
    out.id = f.at("key").get<int>();
    out.name = f.at("name").get<std::string>();
    out.prop = Prop(out.name);
    const std::string req = f.at("required").get<std::string>();
    if (req == "required")
        out.required = true;
    else if (req == "optional")
        out.required = false;
    else
        Fail(owner + "." + out.name + ": say required or optional");
    const std::string t = f.at("typeId").get<std::string>();
    if (t == "i32") {
        out.kind = Kind::I32;
    } else if (t == "i8") {
        out.kind = Kind::I8;
    } else if (t == "bool") {
        out.kind = Kind::Bool;
    } else if (t == "string") {
        out.kind = Kind::Text;
    } else if (t == "list") {
        const json& type = f.at("type");
        const std::string e = type.at("elemTypeId").get<std::string>();
        if (e == "i32") {
            out.kind = Kind::I32List;
        } else if (e == "string") {
            out.kind = Kind::TextList;
        } else if (e == "struct") {
            out.kind = Kind::RowList;
            out.row = type.at("elemType").at("class").get<std::string>();
        } else {
            Fail(owner + "." + out.name + ": unsupported list element " + e);
        }
    } else if (t == "map") {
        const json& type = f.at("type");
        if (type.at("keyTypeId") != "i32" || type.at("valueTypeId") != "struct")
            Fail(owner + "." + out.name + ": only map<i32, struct> is supported");
        out.kind = Kind::RowMap;
        out.row = type.at("valueType").at("class").get<std::string>();
    } else {
        Fail(owner + "." + out.name + ": unsupported type " + t);
    }
    return out;
}

// What the generated code calls a kind by: the stem of its helpers
// (ReadI32, WriteByteField, json::ToTextList, ...), a list's element stem,
// the C++ type where no row is named, the IDL name of a scalar, the wire
// type and the compact type code of its field header (a bool's is its
// value, true or false).
struct KindNames {
    const char* stem;
    const char* element;
    const char* cpp;
    const char* idl;
    const char* wire;
    const char* compact;
};
// In the order of Kind.
constexpr KindNames kKindNames[] = {
    {"I32", "", "int32_t", "i32", "tp::T_I32", "kCtI32"},
    {"Byte", "", "int8_t", "i8", "tp::T_BYTE", "kCtByte"},
    {"Bool", "", "bool", "bool", "tp::T_BOOL", ""},
    {"Text", "", "std::string", "string", "tp::T_STRING", "kCtBinary"},
    {"I32List", "I32", "::tables::I32List", "", "tp::T_LIST", "kCtList"},
    {"TextList", "Text", "::tables::TextList", "", "tp::T_LIST", "kCtList"},
    {"RowList", "", "", "", "tp::T_LIST", "kCtList"},
    {"RowMap", "", "", "", "tp::T_MAP", "kCtMap"},
};
static_assert(std::size(kKindNames) == static_cast<size_t>(Kind::RowMap) + 1, "one row a Kind");
const KindNames& Names(Kind k) {
    return kKindNames[static_cast<size_t>(k)];
}

bool IsScalar(Kind k) {
    return k == Kind::I32 || k == Kind::I8 || k == Kind::Bool || k == Kind::Text;
}
bool IsList(Kind k) {
    return k == Kind::I32List || k == Kind::TextList || k == Kind::RowList;
}
bool IsPresence(Kind k) {
    return k == Kind::Text || IsList(k) || k == Kind::RowMap;
}

class Gen {
  public:
    explicit Gen(const json& schema) {
        for (const json& s : schema.at("structs")) {
            Struct st;
            st.name = s.at("name").get<std::string>();
            st.ns = Annotation(s, "qorv.namespace");
            const std::string style = Annotation(s, "qorv.style");
            if (!style.empty() && style != "keyed") Fail(st.name + ": unknown qorv.style " + style);
            st.keyed = style == "keyed";
            for (const json& f : s.at("fields")) st.fields.push_back(ParseField(st.name, f));
            std::sort(st.fields.begin(), st.fields.end(),
                      [](const Field& a, const Field& b) { return a.id < b.id; });
            if (st.keyed)
                for (const Field& f : st.fields)
                    if (f.required) Fail(st.name + ": keyed records have no required field");
            byName_[st.name] = structs_.size();
            structs_.push_back(std::move(st));
        }
        for (const Struct& s : structs_)
            for (const Field& f : s.fields)
                if (!f.row.empty() && !byName_.count(f.row))
                    Fail(s.name + "." + f.name + ": no struct " + f.row);
        // The direct reader counts no nesting: the schema's own must stay
        // within the runtime's limit (64), which a recursive struct would not.
        for (const Struct& s : structs_)
            if (Depth(s, 0) > 64) Fail(s.name + ": nests deeper than 64");
    }

    int Depth(const Struct& s, int seen) const {
        if (seen > 64) Fail(s.name + ": nests itself");
        int deepest = 0;
        for (const Field& f : s.fields)
            if (!f.row.empty()) deepest = std::max(deepest, Depth(Find(f.row), seen + 1));
        return (s.keyed ? 0 : 1) + deepest;
    }

    const Struct& Find(const std::string& name) const { return structs_[byName_.at(name)]; }

    std::string CppType(const Field& f) const {
        switch (f.kind) {
            case Kind::RowList:
                return "::tables::SafeList<std::shared_ptr<" + Find(f.row).Qualified() + ">>";
            case Kind::RowMap:
                return "std::map<int32_t, std::shared_ptr<" + Find(f.row).Qualified() + ">>";
            default:
                return Names(f.kind).cpp;
        }
    }
    // The setter's parameter for presence fields.
    std::string SetterType(const Field& f) const {
        switch (f.kind) {
            case Kind::I32List:
                return "std::vector<int32_t>";
            case Kind::TextList:
                return "std::vector<std::string>";
            case Kind::RowList:
                return "std::vector<std::shared_ptr<" + Find(f.row).Qualified() + ">>";
            default:
                return CppType(f);
        }
    }
    // The type's default text in ToString (elements are not listed).
    std::string TypeText(const Field& f) const {
        switch (f.kind) {
            case Kind::I32List:
                return "list<i32>";
            case Kind::TextList:
                return "list<string>";
            case Kind::RowList:
                return "list<" + f.row + ">";
            case Kind::RowMap:
                return "map<i32," + f.row + ">";
            default:
                return {};
        }
    }
    std::string SchemaType(const Field& f) const {
        return IsScalar(f.kind) ? Names(f.kind).idl : TypeText(f);
    }
    std::string Tag(const Struct& s, const Field& f) const { return s.name + "." + f.name; }

    // --- header ------------------------------------------------------------
    std::string Header() const {
        std::ostringstream o;
        o << "// Generated by qorv-tablegen from config/tables.thrift. Do not edit.\n"
             "#pragma once\n"
             "#include <cstddef>\n#include <cstdint>\n#include <map>\n#include <memory>\n"
             "#include <optional>\n"
             "#include <string>\n#include <utility>\n#include <vector>\n\n"
             "#include \"config/table_base.h\"\n\n"
             "namespace tables::wire {\nclass Cursor;\n}\n\n";
        for (const Struct& s : structs_) {
            OpenNs(o, s.ns);
            o << "class " << s.name << ";\n";
            CloseNs(o, s.ns);
        }
        o << "\n";
        for (const Struct& s : structs_) HeaderStruct(o, s);
        return o.str();
    }

    static void OpenNs(std::ostream& o, const std::string& ns) {
        if (!ns.empty()) o << "namespace " << ns << " {\n";
    }
    static void CloseNs(std::ostream& o, const std::string& ns) {
        if (!ns.empty()) o << "}  // namespace " << ns << "\n";
    }

    void HeaderStruct(std::ostream& o, const Struct& s) const {
        OpenNs(o, s.ns);
        o << "\n// Set-flags of the optional fields, by IDL name.\n";
        o << "struct " << s.name << "Isset {\n";
        for (const Field& f : s.fields)
            if (!f.required) o << "    bool " << f.name << " = false;\n";
        o << "};\n\n";
        o << "class " << s.name << " : public TBase {\npublic:\n";
        // Table aliases.
        if (s.fields.size() == 1 && s.fields[0].kind == Kind::RowList) {
            o << "    using Row = " << Find(s.fields[0].row).Qualified() << ";\n";
            o << "    using RowList = " << CppType(s.fields[0]) << ";\n";
        }
        if (s.fields.size() == 1 && s.fields[0].kind == Kind::RowMap) {
            o << "    using Row = " << Find(s.fields[0].row).Qualified() << ";\n";
            o << "    using RowMap = " << CppType(s.fields[0]) << ";\n";
        }
        o << "    static constexpr const char* kTypeName = \"" << s.name << "\";\n\n";
        o << "    " << s.name << "() = default;\n";
        std::vector<const Field*> req;
        for (const Field& f : s.fields)
            if (f.required) req.push_back(&f);
        if (!req.empty()) {
            o << "    " << (req.size() == 1 ? "explicit " : "") << s.name << "(";
            for (size_t i = 0; i < req.size(); ++i)
                o << (i ? ", " : "") << SetterType(*req[i]) << " " << req[i]->name << "_value";
            o << ") {\n";
            for (const Field* f : req)
                o << "        Set" << f->prop << "(std::move(" << f->name << "_value));\n";
            o << "    }\n";
        }
        o << "\n    std::string ToString() const override;\n"
             "    void Read(apache::thrift::protocol::TProtocol& iprot) override;\n"
             "    void Write(apache::thrift::protocol::TProtocol& oprot) const override;\n"
             "    bool ReadDirect(const uint8_t* data, size_t size, size_t budget) override;\n"
             "    // The direct reader's body, and the move of what it read into a\n"
             "    // struct read before (the fields on the wire replace theirs).\n"
             "    void ReadFrom(::tables::wire::Cursor& in);\n"
             "    void TakeReadFields("
          << s.name << "&& read);\n\n";
        for (const Field& f : s.fields) HeaderProperty(o, s, f);
        o << "    const " << s.name << "Isset& IsSet() const { return isset_; }\n\n";
        o << "private:\n";
        for (const Field& f : s.fields) {
            if (IsPresence(f.kind))
                o << "    std::optional<" << CppType(f) << "> " << f.name << "_;\n";
            else
                o << "    " << CppType(f) << " " << f.name << "_ = " << (f.kind == Kind::Bool ? "false" : "0")
                  << ";\n";
        }
        o << "    " << s.name << "Isset isset_;\n";
        o << "};\n";
        CloseNs(o, s.ns);
    }

    void HeaderProperty(std::ostream& o, const Struct& s, const Field& f) const {
        const std::string flag = f.required ? "" : " isset_." + f.name + " = true;";
        if (!IsPresence(f.kind)) {
            o << "    " << CppType(f) << " " << f.prop << "() const { return " << f.name << "_; }\n";
            o << "    void Set" << f.prop << "(" << CppType(f) << " v) { " << f.name << "_ = v;" << flag
              << " }\n";
            return;
        }
        if (f.kind == Kind::Text)
            o << "    const std::string& " << f.prop << "() const { return " << f.name << "_ ? *" << f.name
              << "_ : ::tables::EmptyText(); }\n";
        else
            o << "    const " << CppType(f) << "& " << f.prop << "() const;\n";
        o << "    bool Has" << f.prop << "() const { return " << f.name << "_.has_value(); }\n";
        if (IsList(f.kind))
            o << "    void Set" << f.prop << "(" << SetterType(f) << " v) { " << f.name
              << "_.emplace(std::move(v), \"" << Tag(s, f) << "\");" << flag << " }\n";
        else
            o << "    void Set" << f.prop << "(" << SetterType(f) << " v) { " << f.name << "_ = std::move(v);"
              << flag << " }\n";
        o << "    void Set" << f.prop << "(std::nullopt_t) { " << f.name << "_.reset();" << flag << " }\n";
    }

    // --- records: Read, Write, ToString --------------------------------------
    std::string Source() const {
        std::ostringstream o;
        o << "// Generated by qorv-tablegen from config/tables.thrift. Do not edit.\n"
             "#include \"config/tables_gen.h\"\n\n"
             "#include \"config/table_cursor.h\"\n"
             "#include \"config/table_wire.h\"\n\n"
             "namespace tp = ::apache::thrift::protocol;\n"
             "using namespace ::tables::wire;\n\n";
        for (const Struct& s : structs_) {
            OpenNs(o, s.ns);
            SourceGetters(o, s);
            SourceRead(o, s);
            SourceReadFrom(o, s);
            SourceWrite(o, s);
            SourceToString(o, s);
            CloseNs(o, s.ns);
        }
        return o.str();
    }

    void SourceGetters(std::ostream& o, const Struct& s) const {
        for (const Field& f : s.fields) {
            if (!IsPresence(f.kind) || f.kind == Kind::Text) continue;
            o << "\nconst " << CppType(f) << "& " << s.name << "::" << f.prop << "() const {\n";
            if (f.kind == Kind::RowMap)
                o << "    static const " << CppType(f) << " empty;\n";
            else
                o << "    static const " << CppType(f) << " empty(\"" << Tag(s, f) << "\");\n";
            o << "    return " << f.name << "_ ? *" << f.name << "_ : empty;\n}\n";
        }
    }

    static const char* WireType(Kind k) { return Names(k).wire; }

    void SourceRead(std::ostream& o, const Struct& s) const {
        o << "\nvoid " << s.name << "::Read(tp::TProtocol& iprot) {\n";
        if (!s.keyed) o << "    InputDepth depth(iprot);\n";
        o << "    std::string fname;\n    tp::TType ftype;\n    int16_t fid;\n";
        for (const Field& f : s.fields)
            if (f.required) o << "    bool got_" << f.name << " = false;\n";
        o << "    iprot.readStructBegin(fname);\n"
             "    for (;;) {\n"
             "        iprot.readFieldBegin(fname, ftype, fid);\n"
             "        if (ftype == tp::T_STOP) break;\n"
             "        switch (fid) {\n";
        for (const Field& f : s.fields) {
            o << "            case " << f.id << ":\n";
            o << "                if (ftype == " << WireType(f.kind) << ") {\n";
            const std::string flag = f.required ? "" : "isset_." + f.name + " = true; ";
            switch (f.kind) {
                case Kind::I32:
                case Kind::I8:
                case Kind::Bool:
                case Kind::Text:
                    o << "                    Set" << f.prop << "(Read" << Names(f.kind).stem
                      << "(iprot));\n";
                    break;
                case Kind::I32List:
                case Kind::TextList:
                    o << "                    " << flag << "ReadList(iprot, " << f.name << "_, \""
                      << Tag(s, f) << "\", [&] { return Read" << Names(f.kind).element << "(iprot); });\n";
                    break;
                case Kind::RowList:
                    o << "                    " << flag << "ReadRowList<" << Find(f.row).Qualified()
                      << ">(iprot, " << f.name << "_, \"" << Tag(s, f) << "\");\n";
                    break;
                case Kind::RowMap:
                    o << "                    " << flag << "ReadRowMap<" << Find(f.row).Qualified()
                      << ">(iprot, " << f.name << "_);\n";
                    break;
            }
            if (f.required) o << "                    got_" << f.name << " = true;\n";
            o << "                } else {\n                    iprot.skip(ftype);\n                }\n"
                 "                break;\n";
        }
        o << "            default:\n                iprot.skip(ftype);\n                break;\n"
             "        }\n"
             "        iprot.readFieldEnd();\n"
             "    }\n"
             "    iprot.readStructEnd();\n";
        std::string cond;
        for (const Field& f : s.fields)
            if (f.required) cond += (cond.empty() ? "" : " || ") + std::string("!got_") + f.name;
        if (!cond.empty()) o << "    if (" << cond << ") MissingRequired();\n";
        o << "}\n";
    }

    // The direct reader: every field of its schema type or the read is
    // declined (the runtime's Read then decides what such bytes mean).
    void SourceReadFrom(std::ostream& o, const Struct& s) const {
        o << "\nvoid " << s.name << "::ReadFrom(::tables::wire::Cursor& in) {\n";
        o << "    int16_t last = 0;\n    int16_t fid = 0;\n    uint8_t ftype = 0;\n";
        for (const Field& f : s.fields)
            if (f.required) o << "    bool got_" << f.name << " = false;\n";
        o << "    while (in.Field(last, fid, ftype)) {\n"
             "        switch (fid) {\n";
        for (const Field& f : s.fields) {
            o << "            case " << f.id << ":\n";
            if (f.kind == Kind::Bool)
                o << "                if (ftype != kCtTrue && ftype != kCtFalse) Cursor::Decline();\n";
            else
                o << "                if (ftype != " << Names(f.kind).compact << ") Cursor::Decline();\n";
            const std::string tag = "\"" + Tag(s, f) + "\"";
            switch (f.kind) {
                case Kind::I32:
                    o << "                " << f.name << "_ = in.I32();\n";
                    break;
                case Kind::I8:
                    o << "                " << f.name << "_ = static_cast<int8_t>(in.Byte());\n";
                    break;
                case Kind::Bool:
                    o << "                " << f.name << "_ = ftype == kCtTrue;\n";
                    break;
                case Kind::Text:
                    o << "                in.Text(" << f.name << "_.emplace());\n";
                    break;
                case Kind::I32List:
                case Kind::TextList:
                    o << "                Read" << Names(f.kind).stem << "(in, " << f.name << "_, " << tag
                      << ");\n";
                    break;
                case Kind::RowList:
                    o << "                ReadRowList<" << Find(f.row).Qualified() << ">(in, " << f.name
                      << "_, " << tag << ");\n";
                    break;
                case Kind::RowMap:
                    o << "                ReadRowMap<" << Find(f.row).Qualified() << ">(in, " << f.name
                      << "_);\n";
                    break;
            }
            if (f.required)
                o << "                got_" << f.name << " = true;\n";
            else
                o << "                isset_." << f.name << " = true;\n";
            o << "                break;\n";
        }
        o << "            default:\n                Cursor::Decline();\n        }\n    }\n";
        std::string cond;
        for (const Field& f : s.fields)
            if (f.required) cond += (cond.empty() ? "" : " || ") + std::string("!got_") + f.name;
        if (!cond.empty()) o << "    if (" << cond << ") Cursor::Decline();\n";
        o << "}\n";

        o << "\nvoid " << s.name << "::TakeReadFields(" << s.name << "&& read) {\n";
        for (const Field& f : s.fields) {
            if (f.required) {
                o << "    " << f.name << "_ = std::move(read." << f.name << "_);\n";
            } else {
                o << "    if (read.isset_." << f.name << ") {\n        " << f.name << "_ = std::move(read."
                  << f.name << "_);\n        isset_." << f.name << " = true;\n    }\n";
            }
        }
        o << "}\n";

        o << "\nbool " << s.name
          << "::ReadDirect(const uint8_t* data, size_t size, size_t budget) {\n"
             "    return ReadDirectInto(*this, data, size, budget);\n}\n";
    }

    void SourceWrite(std::ostream& o, const Struct& s) const {
        o << "\nvoid " << s.name << "::Write(tp::TProtocol& oprot) const {\n";
        if (!s.keyed) o << "    OutputDepth depth(oprot);\n";
        o << "    oprot.writeStructBegin(\"" << s.name << "\");\n";
        for (const Field& f : s.fields) {
            const std::string args = "oprot, \"" + f.name + "\", " + std::to_string(f.id) + ", ";
            // Presence fields are held behind a pointer.
            const std::string call = std::string("Write") + Names(f.kind).stem + "Field(" + args +
                                     (IsPresence(f.kind) ? "*" : "") + f.name + "_);";
            if (f.required) {
                if (IsPresence(f.kind))
                    o << "    if (!" << f.name << "_) AbsentOnWrite(\"" << f.name << "\");\n";
                o << "    " << call << "\n";
            } else if (IsPresence(f.kind)) {
                o << "    if (isset_." << f.name << " && " << f.name << "_) " << call << "\n";
            } else {
                o << "    if (isset_." << f.name << ") " << call << "\n";
            }
        }
        o << "    oprot.writeFieldStop();\n    oprot.writeStructEnd();\n}\n";
    }

    std::string ValueText(const Field& f) const {
        switch (f.kind) {
            case Kind::I32:
                return "std::to_string(" + f.name + "_)";
            case Kind::I8:
                return "std::to_string(static_cast<int>(" + f.name + "_))";
            case Kind::Bool:
                return "std::string(" + f.name + "_ ? \"True\" : \"False\")";
            case Kind::Text:
                return "(" + f.name + "_ ? *" + f.name + "_ : std::string())";
            default:
                return "std::string(" + f.name + "_ ? \"" + TypeText(f) + "\" : \"\")";
        }
    }

    void SourceToString(std::ostream& o, const Struct& s) const {
        o << "\nstd::string " << s.name << "::ToString() const {\n";
        o << "    std::string s = \"" << s.name << "(\";\n";
        if (s.keyed) {
            // Every field whatever its flag, separated by a bare comma.
            bool first = true;
            for (const Field& f : s.fields) {
                o << "    s += \"" << (first ? "" : ",") << f.prop << ": \";\n";
                o << "    s += " << ValueText(f) << ";\n";
                first = false;
            }
        } else {
            // The fields Write would emit, separated by ", ".
            o << "    bool first = true;\n"
                 "    auto sep = [&] {\n        if (!first) s += \", \";\n        first = false;\n    };\n";
            for (const Field& f : s.fields) {
                std::string cond;
                if (f.required)
                    cond = "";
                else if (IsPresence(f.kind))
                    cond = "isset_." + f.name + " && " + f.name + "_";
                else
                    cond = "isset_." + f.name;
                const std::string body =
                    "sep();\n        s += \"" + f.prop + ": \";\n        s += " + ValueText(f) + ";";
                if (cond.empty())
                    o << "    {\n        " << body << "\n    }\n";
                else
                    o << "    if (" << cond << ") {\n        " << body << "\n    }\n";
            }
        }
        o << "    s += \")\";\n    return s;\n}\n";
    }

    // --- JSON ------------------------------------------------------------------
    std::vector<std::pair<const Struct*, const Struct*>> Tables() const {
        std::vector<std::pair<const Struct*, const Struct*>> out;
        for (const Struct& s : structs_) {
            auto it = byName_.find(s.name + "Table");
            if (it != byName_.end()) out.emplace_back(&s, &structs_[it->second]);
        }
        return out;
    }

    std::string JsonHeader() const {
        std::ostringstream o;
        o << "// Generated by qorv-tablegen from config/tables.thrift. Do not edit.\n"
             "#pragma once\n#include <string>\n\n"
             "#include \"config/table_json.h\"\n#include \"config/tables_gen.h\"\n\n"
             "namespace tables {\n\n";
        for (const Struct& s : structs_) {
            o << "void ToJson(const " << s.Qualified()
              << "& v, Json& out, json::Problems* problems = nullptr);\n";
            o << "void FromJson(" << s.Qualified() << "& v, const Json& in, const std::string& path = {});\n";
        }
        o << "\n}  // namespace tables\n";
        return o.str();
    }

    std::string JsonSource() const {
        std::ostringstream o;
        o << "// Generated by qorv-tablegen from config/tables.thrift. Do not edit.\n"
             "#include \"config/tables_json_gen.h\"\n\n"
             "namespace tables {\n\n";
        for (const Struct& s : structs_) {
            JsonTo(o, s);
            JsonFrom(o, s);
        }
        o << "const std::vector<TableSchema>& AllTableSchemas() {\n"
             "    static const std::vector<TableSchema> all = {\n";
        for (auto [rec, tab] : Tables()) {
            const std::string q = tab->Qualified();
            o << "        {\"" << rec->name << "\", \"" << tab->name << "\", "
              << (rec->keyed ? "true" : "false") << ",\n         {";
            for (const Field& f : rec->fields)
                o << "{" << f.id << ", \"" << f.name << "\", \"" << SchemaType(f) << "\", "
                  << (f.required ? "true" : "false") << "}, ";
            o << "},\n"
              << "         []() -> std::unique_ptr<TBase> { return std::make_unique<" << q << ">(); },\n"
              << "         [](const TBase& t, Json& out) {\n"
              << "             json::Problems problems;\n"
              << "             ToJson(static_cast<const " << q << "&>(t), out, &problems);\n"
              << "             json::ThrowIfAny(problems);\n"
              << "         },\n"
              << "         [](TBase& t, const Json& in) { FromJson(static_cast<" << q << "&>(t), in); }},\n";
        }
        o << "    };\n    return all;\n}\n\n}  // namespace tables\n";
        return o.str();
    }

    // One row of a list or map field into `j`, its problems and errors
    // named by `at`.
    static constexpr const char* kRowToJson =
        "            Json j;\n"
        "            const size_t before = problems ? problems->size() : 0;\n"
        "            try {\n"
        "                if (row) ToJson(*row, j, problems);\n"
        "            } catch (const TableJsonError& e) {\n"
        "                throw TableJsonError(at + e.what());\n"
        "            }\n"
        "            json::PrefixProblems(problems, before, at);\n";

    void JsonTo(std::ostream& o, const Struct& s) const {
        o << "void ToJson(const " << s.Qualified()
          << "& v, Json& out, json::Problems* problems) {\n"
             "    out = Json::object();\n";
        for (const Field& f : s.fields) {
            std::string cond;
            if (!f.required) cond = "v.IsSet()." + f.name;
            if (IsPresence(f.kind))
                cond += (cond.empty() ? "" : " && ") + std::string("v.Has") + f.prop + "()";
            const std::string key = "\"" + f.name + "\"";
            std::string body;
            switch (f.kind) {
                case Kind::I32:
                case Kind::I8:
                case Kind::Bool:
                    body = "out[" + key + "] = v." + f.prop + "();";
                    break;
                case Kind::Text:
                    body = "json::PutText(out, " + key + ", v." + f.prop + "(), problems);";
                    break;
                case Kind::I32List:
                    body = "out[" + key + "] = json::FromI32List(v." + f.prop + "());";
                    break;
                case Kind::TextList:
                    body = "json::PutTextList(out, " + key + ", v." + f.prop + "(), problems);";
                    break;
                case Kind::RowList:
                    body = "Json& rows = out[" + key +
                           "] = Json::array();\n"
                           "        const auto& list = v." +
                           f.prop +
                           "();\n"
                           "        for (size_t i = 0; i < list.size(); ++i) {\n"
                           "            const auto& row = list.items()[i];\n"
                           "            const std::string at = std::string(" +
                           key +
                           ") + \"[\" + std::to_string(i) + \"]\" +\n"
                           "                                   (row ? \" (id \" + std::to_string(row->Id()) "
                           "+ \").\" : \".\");\n" +
                           kRowToJson +
                           "            rows.push_back(std::move(j));\n"
                           "        }";
                    break;
                case Kind::RowMap:
                    body = "Json& rows = out[" + key +
                           "] = Json::array();\n"
                           "        for (const auto& [k, row] : v." +
                           f.prop +
                           "()) {\n"
                           "            const std::string at = std::string(" +
                           key + ") + \"[key \" + std::to_string(k) + \"].\";\n" + kRowToJson +
                           "            Json entry = Json::object();\n"
                           "            entry[\"key\"] = k;\n"
                           "            entry[\"value\"] = std::move(j);\n"
                           "            rows.push_back(std::move(entry));\n"
                           "        }";
                    break;
            }
            if (cond.empty())
                o << "    {\n        " << body << "\n    }\n";
            else
                o << "    if (" << cond << ") {\n        " << body << "\n    }\n";
        }
        o << "}\n\n";
    }

    void JsonFrom(std::ostream& o, const Struct& s) const {
        o << "void FromJson(" << s.Qualified() << "& v, const Json& in, const std::string& path) {\n";
        o << "    json::ExpectObject(in, path, \"" << s.name << "\");\n";
        o << "    for (auto it = in.begin(); it != in.end(); ++it) {\n"
             "        const std::string& key = it.key();\n"
             "        const Json& val = it.value();\n"
             "        const std::string at = path.empty() ? key : path + \".\" + key;\n";
        bool first = true;
        for (const Field& f : s.fields) {
            o << "        " << (first ? "if" : "} else if") << " (key == \"" << f.name << "\") {\n";
            first = false;
            switch (f.kind) {
                case Kind::I32:
                case Kind::I8:
                case Kind::Bool:
                case Kind::Text:
                case Kind::I32List:
                case Kind::TextList:
                    o << "            v.Set" << f.prop << "(json::To" << Names(f.kind).stem
                      << "(val, at));\n";
                    break;
                case Kind::RowList: {
                    const std::string q = Find(f.row).Qualified();
                    o << "            const Json& arr = json::ExpectArray(val, at);\n"
                         "            std::vector<std::shared_ptr<"
                      << q
                      << ">> rows;\n"
                         "            for (size_t i = 0; i < arr.size(); ++i) {\n"
                         "                auto row = std::make_shared<"
                      << q
                      << ">();\n"
                         "                FromJson(*row, arr[i], json::RowPath(at, i, arr[i]));\n"
                         "                rows.push_back(std::move(row));\n"
                         "            }\n"
                         "            v.Set"
                      << f.prop << "(std::move(rows));\n";
                    break;
                }
                case Kind::RowMap: {
                    const std::string q = Find(f.row).Qualified();
                    o << "            const Json& arr = json::ExpectArray(val, at);\n"
                         "            "
                      << CppType(f)
                      << " rows;\n"
                         "            for (size_t i = 0; i < arr.size(); ++i) {\n"
                         "                const std::string entryPath = at + \"[\" + std::to_string(i) + "
                         "\"]\";\n"
                         "                json::ExpectObject(arr[i], entryPath, \"map entry\");\n"
                         "                for (auto e = arr[i].begin(); e != arr[i].end(); ++e)\n"
                         "                    if (e.key() != \"key\" && e.key() != \"value\")\n"
                         "                        json::UnknownField(entryPath, e.key(), \"map entry\");\n"
                         "                if (!arr[i].contains(\"key\")) json::MissingField(entryPath, "
                         "\"key\");\n"
                         "                if (!arr[i].contains(\"value\")) json::MissingField(entryPath, "
                         "\"value\");\n"
                         "                const int32_t k = json::ToI32(arr[i][\"key\"], entryPath + "
                         "\".key\");\n"
                         "                if (rows.count(k))\n"
                         "                    throw TableJsonError(entryPath + \": duplicate key \" + "
                         "std::to_string(k));\n"
                         "                auto row = std::make_shared<"
                      << q
                      << ">();\n"
                         "                FromJson(*row, arr[i][\"value\"], entryPath + \".value\");\n"
                         "                rows.emplace(k, std::move(row));\n"
                         "            }\n"
                         "            v.Set"
                      << f.prop << "(std::move(rows));\n";
                    break;
                }
            }
        }
        o << "        } else {\n            json::UnknownField(path, key, \"" << s.name
          << "\");\n        }\n    }\n";
        for (const Field& f : s.fields)
            if (f.required)
                o << "    if (!in.contains(\"" << f.name << "\")) json::MissingField(path, \"" << f.name
                  << "\");\n";
        o << "}\n\n";
    }

  private:
    std::vector<Struct> structs_;
    std::map<std::string, size_t> byName_;
};

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) Fail("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: qorv-tablegen SCHEMA.json OUTDIR\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1]);
        if (!in) Fail(std::string("cannot read ") + argv[1]);
        const json schema = json::parse(in);
        Gen gen(schema);
        const std::string dir = argv[2];
        WriteFile(dir + "/tables_gen.h", gen.Header());
        WriteFile(dir + "/tables_gen.cpp", gen.Source());
        WriteFile(dir + "/tables_json_gen.h", gen.JsonHeader());
        WriteFile(dir + "/tables_json_gen.cpp", gen.JsonSource());
    } catch (const std::exception& e) {
        std::cerr << "qorv-tablegen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
