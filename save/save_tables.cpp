/*
 * Copies the columns the save data needs out of DataManager's config rows into plain structs. An
 * absent row is not an error: the struct comes back with its defaults, and the achievement list
 * comes back empty. The item lookup by id fetches the row and hands it to the overload that does
 * the copying.
 */
#include "save/save_tables.h"

#include "config/data_manager.h"

namespace save::rows {

std::vector<Achievement> Achievements() {
    std::vector<Achievement> out;
    const auto list = DataManager::Instance().GetChengjiuList();
    if (!list) return out;
    out.reserve(list->size());
    // Null entries are skipped, so the result can be shorter than the table.
    for (const auto& r : *list)
        if (r) out.push_back(Achievement{r->Id(), r->Neednum(), r->Star(), r->Type()});
    return out;
}

SkillOrder SkillOrderOf(int32_t skillId) {
    const auto row = DataManager::Instance().GetSkillConfig(skillId);
    if (!row) return {};
    return SkillOrder{row->Quality(), row->Cast_type()};
}

Item ItemOf(std::shared_ptr<const ItemConfig> row) {
    Item item;
    if (!row) return item;
    item.Type = row->Type();
    item.Subtype = row->Subtype();
    item.Quality = row->Quality();
    item.Att_type = row->Att_type().items();
    item.Att_value = row->Att_value().items();
    // Moved last, because the lines above still read through row.
    item.row = std::move(row);
    return item;
}

Item ItemOf(int32_t itemId) {
    return ItemOf(DataManager::Instance().GetItemConfig(itemId));
}

int32_t SceneMonsterKinds(int32_t sceneId) {
    const auto row = DataManager::Instance().GetSceneConfig(sceneId);
    if (!row) return 0;
    int32_t n = 0;
    // Ids 3, 0, 3 give 2: repeats are counted again.
    for (int32_t id : row->Monster_id1())
        if (id > 0) ++n;
    return n;
}

bool StageKnown(int32_t stageId) {
    const auto list = DataManager::Instance().GetStageData();
    return !list || list->empty() || DataManager::Instance().GetStageConfig(stageId) != nullptr;
}

bool HeroKnown(int32_t heroId) {
    const auto list = DataManager::Instance().GetHeroList();
    return !list || list->empty() || DataManager::Instance().GetHeroData(heroId) != nullptr;
}

std::shared_ptr<const HeroConfig> HeroRow(int32_t heroId) {
    return DataManager::Instance().GetHeroData(heroId);
}

std::string HeroName(const HeroConfig* row) {
    return row ? row->Name() : std::string();
}

}  // namespace save::rows
