/*
 * Fills a registry table by a round trip: the rows are wrapped in a Table, serialized, and the
 * bytes are handed to the parser of the holder that the registry keeps under the given name.
 */
#pragma once
// Puts rows into the registry's tables, as a loaded resource would.
#include <memory>
#include <vector>

#include "config/data_manager.h"
#include "config/thrift_serialize.h"

template <class Table>
void InstallRows(ETXT_NAME table, std::vector<std::shared_ptr<typename Table::Row>> rows) {
    Table t(std::move(rows));
    const auto bytes = Communication::ThriftSerialize::Serialize(&t);
    DataManager::Instance().GetHolder(table)->ParseData(&*bytes);
}

struct TierRow {
    int32_t id, type, star, neednum;
};
inline void InstallAchievements(const std::vector<TierRow>& tiers) {
    std::vector<std::shared_ptr<ChengjiuConfig>> rows;
    for (const auto& t : tiers) {
        // The id is fixed at construction, while the other three fields go through setters.
        auto r = std::make_shared<ChengjiuConfig>(t.id);
        r->SetType(t.type);
        r->SetStar(t.star);
        r->SetNeednum(t.neednum);
        rows.push_back(r);
    }
    InstallRows<ChengjiuConfigTable>(ETXT_NAME::ChengjiuConfig, rows);
}
