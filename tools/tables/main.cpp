// qorv-tables: converts the design tables between the JSON form people edit
// (content/tables/<Record>.json) and the binary table resources.
//
//   qorv-tables decode RECORD FILE        table resource -> JSON on stdout
//   qorv-tables encode RECORD IN.json OUT JSON -> table resource
//   qorv-tables check DIR                 cross-checks the 13 loaded tables
//
// RECORD is a record name of the schema ("HeroConfig"). Exit status 0 on
// success, 1 on a failure (stderr says what), 2 on a usage error.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "config/table_json.h"
#include "config/thrift_serialize.h"
#include "tools/tables/content_check.h"

namespace {

int Usage() {
    std::cerr << "usage: qorv-tables decode RECORD FILE\n"
                 "       qorv-tables encode RECORD IN.json OUT\n"
                 "       qorv-tables check DIR\n";
    return 2;
}

const tables::TableSchema* Schema(const std::string& record) {
    const tables::TableSchema* s = tables::FindTableSchema(record);
    if (!s) {
        std::cerr << "qorv-tables: unknown record \"" << record << "\"; known:";
        for (const auto& t : tables::AllTableSchemas()) std::cerr << " " << t.record;
        std::cerr << "\n";
    }
    return s;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

int Decode(const std::string& record, const std::string& file) {
    const tables::TableSchema* schema = Schema(record);
    if (!schema) return 2;
    std::vector<uint8_t> bytes;
    if (!ReadFile(file, bytes)) {
        std::cerr << "qorv-tables: cannot read " << file << "\n";
        return 1;
    }
    auto table = schema->make();
    std::string failure;
    try {
        Communication::ThriftSerialize::DeSerialize(*table, bytes.data(), bytes.size());
    } catch (const std::exception& e) {
        failure = std::string("reading ") + schema->table + " failed: " + e.what();
    }
    tables::Json out = tables::Json::object();
    try {
        schema->toJson(*table, out);
    } catch (const tables::TableJsonError& e) {
        if (!failure.empty()) failure += "; ";
        failure += e.what();
    }
    std::cout << tables::DumpTableJson(out);
    std::cout.flush();
    if (!failure.empty()) {
        std::cerr << "qorv-tables: " << file << ": " << failure << "\n";
        return 1;
    }
    return 0;
}

int Encode(const std::string& record, const std::string& in, const std::string& outPath) {
    const tables::TableSchema* schema = Schema(record);
    if (!schema) return 2;
    std::ifstream file(in, std::ios::binary);
    if (!file) {
        std::cerr << "qorv-tables: cannot read " << in << "\n";
        return 1;
    }
    std::optional<std::vector<uint8_t>> bytes;
    try {
        const tables::Json json = tables::Json::parse(file);
        auto table = schema->make();
        schema->fromJson(*table, json);
        bytes = Communication::ThriftSerialize::Serialize(table.get());
    } catch (const std::exception& e) {
        std::cerr << "qorv-tables: " << in << ": " << e.what() << "\n";
        return 1;
    }
    // Write beside the target and rename, so a failed run never leaves half a resource.
    const std::string tmp = outPath + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
        out.close();  // a full disk shows only when the buffer is flushed
        if (!out) {
            std::cerr << "qorv-tables: cannot write " << tmp << "\n";
            return 1;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, outPath, ec);
    if (ec) {
        std::cerr << "qorv-tables: cannot write " << outPath << ": " << ec.message() << "\n";
        std::filesystem::remove(tmp, ec);
        return 1;
    }
    return 0;
}

int Check(const std::string& dir) {
    const std::vector<std::string> problems = tablestool::CheckContent(dir);
    for (const std::string& p : problems) std::cerr << "qorv-tables: " << p << "\n";
    if (!problems.empty()) {
        std::cerr << "qorv-tables: content check failed (" << problems.size() << " problem"
                  << (problems.size() == 1 ? "" : "s") << ")\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string cmd = argv[1];
    if (cmd == "decode" && argc == 4) return Decode(argv[2], argv[3]);
    if (cmd == "encode" && argc == 5) return Encode(argv[2], argv[3], argv[4]);
    if (cmd == "check" && argc == 3) return Check(argv[2]);
    return Usage();
}
