/*
 * Keeps the opened stages in a list that is searched by id from the front, and hands its file form
 * to the shared stage block functions. Opening goes through AddStageOpen, which refuses an id
 * already listed and tells GameData about a new one.
 */
#include "save/map_data.h"

#include "save/game_data.h"
#include "save/progress_file.h"

void MapData::ReInit() {
    OpenMapIDList.clear();
    AddStageOpen(1);
    lastStage = 1;
}

bool MapData::AddStageOpen(int32_t id) {
    if (bStageOpen(id)) return false;
    OpenMapIDList.push_back(Stagedata{id, 0});
    GameData::Instance().AddStageNum();
    return true;
}

bool MapData::bStageOpen(int32_t id) const {
    for (const auto& s : OpenMapIDList)
        if (s.id == id) return true;
    return false;
}

int32_t MapData::GetStageNum(int32_t id) const {
    for (const auto& s : OpenMapIDList)
        if (s.id == id) return s.num;
    // An open stage without a score also gives 0; bStageOpen tells the two apart.
    return 0;
}

void MapData::SetStageNum(int32_t id, int32_t num) {
    for (auto& s : OpenMapIDList) {
        if (s.id == id && s.num < num) {
            s.num = num;
            return;
        }
    }
}

void MapData::Save(save::BinaryWriter& w) const {
    save::WriteStageBlock(w, OpenMapIDList, lastStage);
}

void MapData::Load(save::BinaryReader& r) {
    // Read into locals because ReadStageBlock empties its target before it reads.
    std::vector<Stagedata> stages;
    int32_t last = 1;
    save::ReadStageBlock(r, stages, last);
    OpenMapIDList = std::move(stages);
    lastStage = last;
}
