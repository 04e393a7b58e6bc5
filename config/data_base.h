#pragma once
// The per-table holders of the registry: each parses its table from the
// resource bytes and finds rows by id (through an index of the first row of
// each id: the first row with an id wins).
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "config/table_bounds.h"
#include "config/tables.h"
#include "config/thrift_serialize.h"

class AbstractDataBase {
  public:
    virtual ~AbstractDataBase() = default;
    // (Re)builds the table from the resource bytes; null bytes give a table
    // without rows. A read failure is passed on, and the table then keeps
    // the rows read before it.
    virtual void ParseData(const std::vector<uint8_t>* bytes) = 0;
};

// A holder of a table whose rows are a list.
template <class Table>
class ListDataBase : public AbstractDataBase {
  public:
    using Row = typename Table::Row;
    using RowList = typename Table::RowList;

    void ParseData(const std::vector<uint8_t>* bytes) override {
        m_Data = std::make_shared<Table>();
        m_Index.clear();
        // The rows kept by a read that fails part way are bounded and
        // indexed too.
        try {
            Communication::ThriftSerialize::DeSerialize(m_Data.get(), bytes);
        } catch (...) {
            tables::BoundValues(*m_Data);
            BuildIndex();
            throw;
        }
        tables::BoundValues(*m_Data);
        BuildIndex();
    }

    // The table of the last parse; null before the first.
    const std::shared_ptr<Table>& GetData() const { return m_Data; }

    // The first row whose `Id` equals `id`, or null.
    std::shared_ptr<Row> GetData(int32_t id) const {
        if (!m_Data) return nullptr;
        const auto& rows = m_Data->Data().items();
        if (IndexCurrent()) {
            auto it = m_Index.find(id);
            if (it == m_Index.end()) return nullptr;
            const auto& row = rows[it->second];
            if (row && row->Id() == id) return row;
        }
        // The list was replaced or a row changed since the parse.
        for (const auto& row : rows)
            if (row && row->Id() == id) return row;
        return nullptr;
    }

  protected:
    std::shared_ptr<Table> m_Data;

  private:
    // Id to the position of its first row, for the list as parsed.
    void BuildIndex() {
        m_Index.clear();
        const auto& rows = m_Data->Data().items();
        m_Index.reserve(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i]) m_Index.emplace(rows[i]->Id(), i);  // emplace keeps the first row of an id
        m_IndexedRows = rows.data();
        m_IndexedCount = rows.size();
    }
    bool IndexCurrent() const {
        const auto& rows = m_Data->Data().items();
        return rows.data() == m_IndexedRows && rows.size() == m_IndexedCount;
    }

    std::unordered_map<int32_t, size_t> m_Index;
    const std::shared_ptr<Row>* m_IndexedRows = nullptr;
    size_t m_IndexedCount = 0;
};

// A list holder that also keeps a map from id to the first row of that id.
template <class Table>
class IdMapDataBase : public ListDataBase<Table> {
  public:
    using Row = typename Table::Row;
    using RowList = typename Table::RowList;

    void ParseData(const std::vector<uint8_t>* bytes) override {
        // The map follows the table also when the read fails part way, so
        // the two never disagree.
        try {
            ListDataBase<Table>::ParseData(bytes);
        } catch (...) {
            BuildMap();
            throw;
        }
        BuildMap();
    }

    // The table's row list itself (kept alive with its table), or null when
    // there is no table or it has no list.
    std::shared_ptr<const RowList> GetDataList() const {
        const auto& t = this->m_Data;
        if (!t || !t->HasData()) return nullptr;
        return std::shared_ptr<const RowList>(t, &t->Data());
    }
    const std::map<int32_t, std::shared_ptr<Row>>& GetDataMap() const { return m_DataEx; }

  private:
    void BuildMap() {
        m_DataEx.clear();
        if (!this->m_Data) return;
        for (const auto& row : this->m_Data->Data())
            if (row) m_DataEx.emplace(row->Id(), row);  // emplace keeps the first row of an id
    }

    std::map<int32_t, std::shared_ptr<Row>> m_DataEx;
};

// The 13 loaded tables.
class ItemDataBase : public ListDataBase<ItemConfigTable> {};
class HeroDataBase : public IdMapDataBase<HeroConfigTable> {};
class SkillDataBase : public ListDataBase<SkillConfigTable> {};
class BuffDataBase : public ListDataBase<BuffConfigTable> {};
class LevelDataBase : public ListDataBase<LevelConfigTable> {};
class LanguageDataBase : public ListDataBase<LanguageConfigTable> {};
class SceneDataBase : public ListDataBase<SceneConfigTable> {};
class ChengjiuDataBase : public IdMapDataBase<ChengjiuConfigTable> {};
class CardDataBase : public IdMapDataBase<CardConfigTable> {};
class BattleSkillDataBase : public ListDataBase<BattleSkillConfigTable> {};
class StageDataBase : public ListDataBase<StageConfigTable> {};
class SJDataBase : public ListDataBase<SJConfigTable> {};
class ZhufuDatabase : public ListDataBase<ZhufuConfigTable> {};

// Holders of spare tables; nothing builds them.
class ConstDataBase : public ListDataBase<ConstConfigTable> {};
class LimitDataBase : public ListDataBase<LimitConfigTable> {};
class MapDataBase : public ListDataBase<MapConfigTable> {};
class MonsterDataBase : public IdMapDataBase<MonsterConfigTable> {};
class NameDataBase : public ListDataBase<NameConfigTable> {};
class PayDataBase : public ListDataBase<PayConfigTable> {};
class RandomAttDataBase : public ListDataBase<RandomAttConfigTable> {};
class ShilianDataBase : public ListDataBase<ShiLianConfigTable> {};
class WeaponSuitDataBase : public ListDataBase<WeaponSuitConfigTable> {};

// The keyed skill base table: rows are found by their map key.
class SkillBaseDataBase : public AbstractDataBase {
  public:
    using Table = Common::Config::Table::SkillBaseConfigTable;
    using Row = Common::Config::SkillBaseConfig;

    void ParseData(const std::vector<uint8_t>* bytes) override {
        m_Data = std::make_shared<Table>();
        // The rows kept by a read that fails part way are bounded too.
        try {
            Communication::ThriftSerialize::DeSerialize(m_Data.get(), bytes);
        } catch (...) {
            tables::BoundValues(*m_Data);
            throw;
        }
        tables::BoundValues(*m_Data);
    }
    const std::shared_ptr<Table>& GetData() const { return m_Data; }
    std::shared_ptr<Row> GetData(int32_t key) const {
        if (!m_Data) return nullptr;
        const auto& map = m_Data->SkillBaseConfigMap();
        auto it = map.find(key);
        return it == map.end() ? nullptr : it->second;
    }

  private:
    std::shared_ptr<Table> m_Data;
};
