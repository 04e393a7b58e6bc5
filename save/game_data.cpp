/*
 * Keeps the player's progress in memory and moves its lasting part to and from the save file.
 * Changes stay in memory until Save packs them into an image, encodes it and writes it; loading
 * goes the other way and applies the image only after it has been decoded and checked. The open
 * stages live in MapData but travel in the same image. Achievement goals are not saved:
 * ChengjiuInit derives them from the counters, so it has to run after the counters are replaced.
 */
#include "save/game_data.h"

#include <algorithm>
#include <limits>

#include "engine/log.h"
#include "save/atomic_file.h"
#include "save/map_data.h"
#include "save/save_env.h"
#include "save/save_seams.h"
#include "save/save_tables.h"

namespace {

// Takes 64 bits so that callers can add or subtract two 32-bit values first and clamp the true
// result.
int32_t Saturate(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool ValidKind(int32_t index) {
    return index >= 0 && index < GameData::kAchievementSlots;
}

// The first achievement row of a kind whose goal is above `counter`.
int32_t NextGoal(const std::vector<save::rows::Achievement>& rows, int32_t kind, int32_t counter) {
    // The first match in table order wins, so the result is the nearest goal only while the rows
    // of a kind rise by Neednum.
    for (const auto& r : rows)
        if (r.Type == kind && r.Neednum > counter) return r.Neednum;
    // No goal is left; the counting methods take 0 as the sign to stop.
    return 0;
}

}  // namespace

// --- progress and heroes ---------------------------------------------------------

void GameData::Init() {
    baseRandom = save::env::RandomRange(100, 1000);
    // The stored form of a shown 0: with baseRandom 250 each currency holds -250.
    _diamond = -baseRandom;
    _gold = -baseRandom;
    _bone = -baseRandom;

    TeachIndex = 0;
    bHaveBattleSave = false;
    isSaveBattleManual = false;
    CurrentHeroID = 1;
    StageId = 1;
    StageNum = 0;
    Level = 0;

    HeroDataList.clear();
    TuJianSkillIDList.clear();
    TuJianSkillIDList.push_back(1);

    HeroData first(1);
    first.SkillList.push_back(1);
    HeroDataList.push_back(std::move(first));

    ChengjiuInit();
    MapData::Instance().ReInit();

    HeroAdNum = 0;
    ChengjiuData[1] = 1;
    HeroAdNum2 = 0;
}

void GameData::AddHero(int32_t heroid) {
    if (!BHaveHero(heroid)) HeroDataList.emplace_back(heroid);
    // Taken from the list's size instead of counted up, so adding a hero already owned does not
    // raise it.
    ChengjiuData[2] = static_cast<int32_t>(HeroDataList.size());
    if (ChengjiuData[2] >= AllHeroNum) TriggerChengjiu(2);
}

bool GameData::BHaveHero(int32_t id) const {
    return std::any_of(HeroDataList.begin(), HeroDataList.end(),
                       [id](const HeroData& h) { return h.ID == id; });
}

// The pointer leads into HeroDataList. Adding a hero or loading a save can leave it dangling, and
// SortHero can put another hero behind it, so it should not be kept across those calls.
HeroData* GameData::GetHeroData(int32_t hid) {
    for (auto& h : HeroDataList)
        if (h.ID == hid) return &h;
    return nullptr;
}

void GameData::SortHero() {
    std::stable_sort(HeroDataList.begin(), HeroDataList.end(), HeroSort);
}

// Orders by Quality, then Cast_type, both rising. Skills equal in both give 0, and the stable sort
// in SortTuJianSkill then leaves them in the order they had.
int GameData::SkillSort(int32_t skillA, int32_t skillB) {
    const auto a = save::rows::SkillOrderOf(skillA);
    const auto b = save::rows::SkillOrderOf(skillB);
    if (a.Quality != b.Quality) return a.Quality < b.Quality ? -1 : 1;
    if (a.Cast_type != b.Cast_type) return a.Cast_type < b.Cast_type ? -1 : 1;
    return 0;
}

void GameData::SortTuJianSkill() {
    std::stable_sort(TuJianSkillIDList.begin(), TuJianSkillIDList.end(),
                     [](int32_t a, int32_t b) { return SkillSort(a, b) < 0; });
}

void GameData::NextStage(int32_t id) {
    // An id below StageId changes nothing. Otherwise StageId moves up by exactly one, however far
    // ahead the id is: from 3, both 3 and 5 lead to 4 while 3 is below kLastLinearStage.
    if (id < StageId) return;
    if (StageId < save::kLastLinearStage) {
        StageId += 1;
        StageNum = 0;
    } else {
        // From the last linear stage on, StageId stays where it is and StageNum takes the scene's
        // count of monster kinds.
        StageNum = save::rows::SceneMonsterKinds(save::kLastLinearStage);
    }
}

void GameData::NextStageNum(int32_t mid, int32_t num) {
    // StageNum only rises here, and only for the current stage; a lower result or another stage
    // leaves it alone.
    if (mid == StageId && StageNum < num) StageNum = num;
}

// --- currencies -----------------------------------------------------------------

int32_t GameData::Shown(int32_t stored) const {
    return Saturate(static_cast<int64_t>(stored) + baseRandom);
}

// The inverse of Shown: with baseRandom 500 a shown 120 is stored as -380. The shown value is
// clamped to 32 bits before the offset comes off, and the difference is clamped again. The stored
// fields mean nothing without the baseRandom they were made with, so changing it alone would shift
// all three balances.
void GameData::SetCurrency(int32_t& stored, int64_t shown) {
    stored = Saturate(static_cast<int64_t>(Saturate(shown)) - baseRandom);
}

int32_t GameData::GetDiamond() const {
    return Shown(_diamond);
}
int32_t GameData::GetGold() const {
    return Shown(_gold);
}
int32_t GameData::GetBone() const {
    return Shown(_bone);
}

void GameData::AddDiamond(int32_t num) {
    SetCurrency(_diamond, static_cast<int64_t>(GetDiamond()) + num);
    save::env::FireMoneyChanged();
}

void GameData::AddBone(int32_t num) {
    SetCurrency(_bone, static_cast<int64_t>(GetBone()) + num);
    save::env::FireMoneyChanged();
}

void GameData::AddGold(int32_t num) {
    // 99999990 plus 50 stops at 99999999, and a negative num cannot take gold below 0.
    SetCurrency(_gold, std::clamp<int64_t>(static_cast<int64_t>(GetGold()) + num, 0, MaxGold));
    save::env::FireMoneyChanged();
    // Comes after the new balance is stored, because the check reads it back through GetGold.
    CheckChengJiuGold();
}

// True says only that the amount was not negative. Spending 50 out of 30 leaves 0 and still
// returns true, so whether the price can be met has to be settled before the call. UseGold and
// UseBone follow the same rule.
bool GameData::UseDiamond(int32_t num) {
    if (num < 0) return false;
    SetCurrency(_diamond, std::max<int64_t>(0, static_cast<int64_t>(GetDiamond()) - num));
    save::env::FireMoneyChanged();
    return true;
}

bool GameData::UseGold(int32_t num) {
    if (num < 0) return false;
    SetCurrency(_gold, std::max<int64_t>(0, static_cast<int64_t>(GetGold()) - num));
    save::env::FireMoneyChanged();
    return true;
}

bool GameData::UseBone(int32_t num) {
    if (num < 0) return false;
    SetCurrency(_bone, std::max<int64_t>(0, static_cast<int64_t>(GetBone()) - num));
    save::env::FireMoneyChanged();
    return true;
}

// --- achievements ---------------------------------------------------------------

void GameData::ChengjiuInit() {
    const auto rows = save::rows::Achievements();
    // A kind whose tiers are all reached has no goal, also when an earlier
    // record of this process had one.
    for (int32_t k = 1; k <= 10; ++k) ChengjiuMaxData[k] = NextGoal(rows, k, ChengjiuData[k]);
}

// Raises the kind by one star, shows the tip of the row with that star and sets the next goal.
// With goals 10 and 50, a counter reaching 10 lifts the star from 0 to 1 and the goal to 50. It
// does not compare the counter with the goal itself; that is the caller's part.
void GameData::TriggerChengjiu(int32_t index) {
    if (!ValidKind(index)) return;
    ChengjiuStar[index] = Saturate(static_cast<int64_t>(ChengjiuStar[index]) + 1);
    auto rows = save::rows::Achievements();
    for (const auto& r : rows) {
        if (r.Type == index && r.Star == ChengjiuStar[index]) {
            save::AddNewTip(save::kTipAchievement, r.Id);
            break;
        }
    }
    // Looked up from the counter, so callers must store the new count before they trigger.
    ChengjiuMaxData[index] = NextGoal(rows, index, ChengjiuData[index]);
}

void GameData::CountUp(int32_t kind) {
    // A goal of 0 freezes the counter, either because all tiers are reached or because the goals
    // have not been built yet.
    if (ChengjiuMaxData[kind] <= 0) return;
    ChengjiuData[kind] = Saturate(static_cast<int64_t>(ChengjiuData[kind]) + 1);
    if (ChengjiuData[kind] >= ChengjiuMaxData[kind]) TriggerChengjiu(kind);
}

void GameData::UpdateTujianChengjiu() {
    if (ChengjiuMaxData[3] <= 0) return;
    // Set from the list's size, so repeated calls with the same list do not count a skill twice.
    ChengjiuData[3] = Saturate(static_cast<int64_t>(TuJianSkillIDList.size()));
    if (ChengjiuData[3] >= ChengjiuMaxData[3]) TriggerChengjiu(3);
}

void GameData::ChengJiuJifen(int32_t score) {
    if (ChengjiuMaxData[9] <= 0) return;
    // Keeps the best score, so a weaker run does not lower it.
    ChengjiuData[9] = std::max(ChengjiuData[9], score);
    if (ChengjiuData[9] >= ChengjiuMaxData[9]) TriggerChengjiu(9);
}

void GameData::CheckChengJiuGold() {
    if (ChengjiuMaxData[7] <= 0) return;
    const int32_t gold = GetGold();
    // Remembers the most gold held at a check; spending later does not reduce it.
    ChengjiuData[7] = std::max(ChengjiuData[7], gold);
    if (gold >= ChengjiuMaxData[7]) TriggerChengjiu(7);
}

// --- cooldown clocks ------------------------------------------------------------

namespace {
// Waiting times in seconds, with index 2 longer than the others. bPay is read at each query, so
// switching it also changes a wait that is already running.
int32_t BoxPeriod(int32_t index) {
    if (index == 2) return GameData::bPay ? 7200 : 1800;
    return GameData::bPay ? 3600 : 1200;
}
int32_t GiftPeriod() {
    return GameData::bPay ? 1800 : 1200;
}

int32_t SecondsLeft(int32_t stamp, int32_t period) {
    // A stamp of 1000 with period 1200 at clock 1500 leaves 700. More than two periods left means
    // the stamp lies over one period ahead of the clock, which counts as ready; a clock set back
    // by less keeps counting down.
    const int64_t left = static_cast<int64_t>(stamp) + period - GameData::ClockValue();
    if (left < 0 || left > 2 * static_cast<int64_t>(period)) return 0;  // ready, or the clock went back
    return static_cast<int32_t>(left);
}
}  // namespace

int64_t GameData::ClockValue() {
    return save::env::ClockSeconds();
}

void GameData::SetMovieBoxCDTime(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(timeStap.size())) return;
    timeStap[static_cast<size_t>(index)] = Saturate(ClockValue());
}

int32_t GameData::GetMovieBoxCDTime(int32_t index) const {
    // An index outside the array reads as 0, the same as a box that is ready.
    if (index < 0 || index >= static_cast<int32_t>(timeStap.size())) return 0;
    return SecondsLeft(timeStap[static_cast<size_t>(index)], BoxPeriod(index));
}

void GameData::SetGiftTime() {
    GiftTime = Saturate(ClockValue());
}

int32_t GameData::GetGiftTime() const {
    return SecondsLeft(GiftTime, GiftPeriod());
}

// --- legacy team ----------------------------------------------------------------

bool GameData::BInTeam(int32_t id) const {
    // Unfilled slots hold 0, so asking for id 0 gives true while one remains.
    return std::find(TeamIdList.begin(), TeamIdList.end(), id) != TeamIdList.end();
}

int32_t GameData::GetTeamHeroNum() const {
    return static_cast<int32_t>(
        std::count_if(TeamIdList.begin(), TeamIdList.end(), [](int32_t v) { return v > 0; }));
}

// --- inventory ------------------------------------------------------------------

void GameData::AddItem(int32_t id, int32_t num) {
    const auto row = save::rows::ItemOf(id);
    if (!row.row) return;
    // Items of Type 7 do not stack: each call adds an entry with its own UID. Other types join the
    // entry already held.
    if (row.Type != 7) {
        if (ItemData* held = GetItemDataByID(id)) {
            held->ChangeNum(num);
            return;
        }
    }
    ItemData item(id);
    item.UID = GetCardUID();
    // A num of 1 or less leaves the amount the constructor gave.
    if (num > 1) item.SetNum(num);
    ItemList.push_back(std::move(item));
}

void GameData::AddItem(ItemData* item) {
    if (!item) return;
    // The UID is written into the caller's object before the copy is made, so both carry it; later
    // changes to that object do not reach the list.
    item->UID = GetCardUID();
    ItemList.push_back(*item);
}

// Gives the amount of the first entry with this id, not a sum over entries that share it.
int32_t GameData::GetItemNum(int32_t id) const {
    for (const auto& it : ItemList)
        if (it.ID == id) return it.GetNum();
    return 0;
}

// Points into ItemList, so it holds only until an item is added or removed or the list is sorted.
ItemData* GameData::GetItemDataByID(int32_t id) {
    for (auto& it : ItemList)
        if (it.ID == id) return &it;
    return nullptr;
}

ItemData* GameData::GetItemData(int32_t uid) {
    for (auto& it : ItemList)
        if (it.UID == uid) return &it;
    return nullptr;
}

void GameData::ChangeItemNum(int32_t id, int32_t num) {
    if (num < 0) eng::Log::Error("ChangeItemNum  num <0");
    for (auto it = ItemList.begin(); it != ItemList.end(); ++it) {
        if (it->ID != id) continue;
        // num is taken away: 5 held with num 2 leaves 3.
        it->SetNum(Saturate(static_cast<int64_t>(it->GetNum()) - num));
        // The erase invalidates the iterator, so the loop must end here; only the first match is
        // changed.
        if (it->GetNum() < 1) ItemList.erase(it);
        return;
    }
}

namespace {
// Takes num from the first match alone. From an entry of 3, taking 2 leaves 1, while taking 3 or 5
// erases it; the excess is not carried to a later match. It returns right after the erase because
// the iterator is no longer valid.
template <class Match>
void RemoveFirst(std::vector<ItemData>& list, int32_t num, Match match) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (!match(*it)) continue;
        if (num < it->GetNum())
            it->SetNum(it->GetNum() - num);
        else
            list.erase(it);
        return;
    }
}
}  // namespace

void GameData::RemoveItemByID(int32_t id, int32_t num) {
    RemoveFirst(ItemList, num, [id](const ItemData& it) { return it.ID == id; });
}

void GameData::RemoveItemByUID(int32_t uid, int32_t num) {
    RemoveFirst(ItemList, num, [uid](const ItemData& it) { return it.UID == uid; });
}

// Sorts by Type rising, then Quality and Level falling, then ID rising and UID falling. Subtype
// counts before Quality for Type 6 but after Level for Type 7. A nonzero Config picks the table
// row in place of the ID. Once the types compare equal, testing ra.Type covers both items.
int GameData::Cardsort(const ItemData& a, const ItemData& b) {
    const auto ra = a.Config ? save::rows::ItemOf(a.Config) : save::rows::ItemOf(a.ID);
    const auto rb = b.Config ? save::rows::ItemOf(b.Config) : save::rows::ItemOf(b.ID);
    auto cmp = [](int64_t x, int64_t y) { return x < y ? -1 : (x > y ? 1 : 0); };
    if (int c = cmp(ra.Type, rb.Type)) return c;
    if (ra.Type == 6)
        if (int c = cmp(ra.Subtype, rb.Subtype)) return c;
    // The swapped arguments put the higher value first, here and for Level and UID.
    if (int c = cmp(rb.Quality, ra.Quality)) return c;
    if (int c = cmp(b.Level, a.Level)) return c;
    if (ra.Type == 7)
        if (int c = cmp(ra.Subtype, rb.Subtype)) return c;
    if (int c = cmp(a.ID, b.ID)) return c;
    return cmp(b.UID, a.UID);
}

void GameData::SortCard() {
    std::stable_sort(ItemList.begin(), ItemList.end(),
                     [](const ItemData& a, const ItemData& b) { return Cardsort(a, b) < 0; });
}

// --- the save file --------------------------------------------------------------

std::string GameData::SavePath() const {
    return save::env::DataFilePath(FileName);
}

// The counterpart of ApplyImage: a saved field must appear in both, or it is lost on the way out
// or back. Currencies go in their stored form together with baseRandom. Items, cooldown stamps and
// achievement goals are not part of the image.
save::ProgressImage GameData::ToImage() const {
    save::ProgressImage m;
    m.baseRandom = baseRandom;
    m.diamond = _diamond;
    m.gold = _gold;
    m.bone = _bone;
    m.TeachIndex = TeachIndex;
    m.StageId = StageId;
    m.StageNum = StageNum;
    m.CurrentHeroID = CurrentHeroID;
    m.HeroAdNum = HeroAdNum;
    m.Level = Level;
    const auto& map = MapData::Instance();
    m.stages = map.OpenMapIDList;
    m.lastStage = map.lastStage;
    m.heroes = HeroDataList;
    m.tujian = TuJianSkillIDList;
    m.chengjiuData = ChengjiuData;
    m.chengjiuStar = ChengjiuStar;
    m.HeroAdNum2 = HeroAdNum2;
    m.bHaveBattleSave = bHaveBattleSave;
    return m;
}

// Replaces the saved fields as they are, without checks; LoadFile has to validate the image first
// and rebuild the goals afterwards.
void GameData::ApplyImage(const save::ProgressImage& m) {
    baseRandom = m.baseRandom;
    _diamond = m.diamond;
    _gold = m.gold;
    _bone = m.bone;
    TeachIndex = m.TeachIndex;
    StageId = m.StageId;
    StageNum = m.StageNum;
    CurrentHeroID = m.CurrentHeroID;
    HeroAdNum = m.HeroAdNum;
    Level = m.Level;
    auto& map = MapData::Instance();
    map.OpenMapIDList = m.stages;
    map.lastStage = m.lastStage;
    HeroDataList = m.heroes;
    TuJianSkillIDList = m.tujian;
    ChengjiuData = m.chengjiuData;
    ChengjiuStar = m.chengjiuStar;
    HeroAdNum2 = m.HeroAdNum2;
    bHaveBattleSave = m.bHaveBattleSave;
}

bool GameData::Save() {
    const std::string path = SavePath();
    const auto bytes = save::EncodeProgress(ToImage());
    std::string error;
    if (!save::WriteFileAtomic(path, bytes, &error)) {
        eng::Log::Error("save failed: " + error);
        return false;
    }
    eng::Log::Info("save");
    // Uploaded only after the local write succeeded, since the cloud save is given the path of
    // that file.
    save::GetCloudSave()->UploadSaveFile(path, FileName);
    return true;
}

GameDataLoad GameData::Load() {
    return LoadFile(SavePath());
}

void GameData::ClearFailedLoad() {
    // With its goal at 0 CountUp returns at once, so a stage opened during the next load is not
    // counted.
    ChengjiuMaxData.fill(0);
}

void GameData::DropUnknownEntries(save::ProgressImage& image) {
    // Content changes: a stage or hero the tables no longer have is dropped,
    // the rest of the progress stays.
    std::erase_if(image.stages, [](const Stagedata& s) {
        if (save::rows::StageKnown(s.id)) return false;
        eng::Log::Warning("save: dropped stage " + std::to_string(s.id) +
                          ", which the stage table does not have");
        return true;
    });
    std::erase_if(image.heroes, [](const HeroData& h) {
        if (save::rows::HeroKnown(h.ID)) return false;
        eng::Log::Warning("save: dropped hero " + std::to_string(h.ID) +
                          ", which the hero table does not have");
        return true;
    });
}

GameDataLoad GameData::LoadFile(const std::string& path) {
    const auto file = save::ReadWholeFile(path);
    loadError_ = file.error;
    if (file.status == save::FileReadStatus::Missing) return GameDataLoad::Missing;
    if (file.status == save::FileReadStatus::Unreadable) return GameDataLoad::Unreadable;

    // Decoded into a local image, so a file that fails partway leaves the current record
    // untouched.
    save::ProgressImage image;
    auto read = save::DecodeProgress(file.bytes, image);
    if (read.ok) {
        // Bounds are checked only on an image that was read whole; a violation is then handled
        // like a failed read.
        if (std::string junk = save::CheckProgressBounds(image); !junk.empty()) {
            read.ok = false;
            read.error = ": " + junk;
        }
    }
    if (!read.ok) {
        loadError_ = read.error;
        eng::Log::Error("load error" + read.error);
        // Derives the goals from the counters still in memory, since goals left at 0 would stop
        // counting.
        ChengjiuInit();
        eng::Log::Error("load");
        return GameDataLoad::Unreadable;
    }
    // These two errors are only logged; the rest of the image is still applied.
    if (!read.heroAdNum2Error.empty()) eng::Log::Error("HeroAdNum2 error" + read.heroAdNum2Error);
    if (!read.flagError.empty()) eng::Log::Error("bHaveBattleSave error" + read.flagError);

    DropUnknownEntries(image);
    ApplyImage(image);
    // Reached only once decoding and the bounds check have passed, so a file that failed either is
    // not marked.
    save::MarkKnownGood(path);

    // Hero 8's own stage opens at a best of 600 with that hero.
    if (const HeroData* gold = GetHeroData(8);
        gold && gold->Score >= 600 && !MapData::Instance().bStageOpen(18))
        MapData::Instance().AddStageOpen(18);

    // Runs after the stage opening above: in a fresh process the goals are still 0 at that point,
    // which keeps the opening from counting as new progress.
    ChengjiuInit();
    eng::Log::Error("load");
    return GameDataLoad::Loaded;
}
