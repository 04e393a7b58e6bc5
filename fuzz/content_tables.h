// The game's tables as the build makes them, from the content folder's JSON,
// as (resource name, bytes) pairs in the data manager's order. Tables the
// content does not have are left out.
#pragma once
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "config/data_manager.h"
#include "config/table_json.h"
#include "config/thrift_serialize.h"

namespace fuzz {

inline const std::vector<std::pair<std::string, std::vector<uint8_t>>>& ContentTables() {
    static const auto tables = [] {
        std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
        for (const auto& name : DataManager::TXT_NAME_ARRAY) {
            const std::string record = name.substr(0, name.find("_txtpkg"));
            const tables::TableSchema* schema = tables::FindTableSchema(record);
            std::ifstream in(std::string(QORV_SOURCE_DIR) + "/content/tables/" + record + ".json");
            if (!schema || !in) continue;
            std::stringstream text;
            text << in.rdbuf();
            auto table = schema->make();
            schema->fromJson(*table, tables::Json::parse(text.str()));
            const auto bytes = Communication::ThriftSerialize::Serialize(table.get());
            out.emplace_back(name, *bytes);
        }
        return out;
    }();
    return tables;
}

inline void LoadContentTables() {
    for (const auto& [name, bytes] : ContentTables()) DataManager::Instance().ParseLoadedTxt(name, &bytes);
}

}  // namespace fuzz
