// The run's lifecycle: start and resume, the deal, tap routing, the frame
// step and the autosave. Combat, drawing and gold live in their own files.
#include "battle/run/battlelogic.h"

#include <algorithm>
#include <exception>

#include "battle/run/battlelogic_detail.h"
#include "battle/run/c_hero.h"
#include "battle/run/card_base.h"
#include "battle/run/run_events.h"
#include "battle/run/skill_run_live.h"
#include "config/data_manager.h"
#include "core/audio_tools.h"
#include "core/game_event_mgr.h"
#include "core/global_variable.h"
#include "core/resource_manager.h"
#include "core/time_control.h"
#include "core/timer_manager.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui/controls.h"
#include "engine/ui/head_text.h"
#include "engine/ui/label.h"
#include "engine/ui/tween.h"
#include "save/battle_save_data.h"
#include "save/game_data.h"
#include "save/map_data.h"
#include "save/run_snapshot.h"
#include "ui/label_widgets.h"
#include "ui/language.h"
#include "ui/panel_manager.h"
#include "ui/pop_word_ui.h"
#include "ui/ui_assets.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_base.h"
#include "ui/ui_logic_type.h"

using battledetail::SkillAt;

namespace {

// The run as the pause road sees it.
class LiveRun : public save::RunState {
  public:
    // Keeps only a reference, so it must not outlive the run it reads; Onpause builds it as a
    // temporary for a single call.
    explicit LiveRun(const Battlelogic& b) : b_(b) {}
    bool BattleScreenOpen() const override {
        UILogicBase* screen = GetBattleScreen()->ScreenLogic();
        return screen && screen->host;
    }
    bool HeroAlive() const override { return b_.Hero && !b_.Hero->BDie(); }
    bool RunEnded() const override { return b_.battleState == EBattleState_End; }
    int32_t HeldScore() const override { return b_.score; }
    void CopyTo(BattleSnapshot& s) const override { b_.FillSnapshot(s); }

  private:
    const Battlelogic& b_;
};

}  // namespace

// --- helpers ------------------------------------------------------------------

void Battlelogic::After(float seconds, std::function<void()> fn) {
    // A timer can outlast the run that set it. The closure therefore carries the serial of its
    // run, and InitBattle raises runSerial_, so a callback from an earlier run is disposed without
    // being executed. The Battlelogic object itself must still exist when the timer fires, because
    // the serial is read through `this`.
    auto& tm = TimerManager::Instance();
    if (!tm.inited()) tm.Init();
    tm.Schedule(
        seconds,
        [this, serial = runSerial_, fn = std::move(fn)](Timer* t) {
            auto run = fn;  // the dispose below drops this closure
            TimerManager::Instance().Dispose(t);
            if (serial == runSerial_) run();
        },
        true);
}

// An empty `sub` gives the slot's root object; index 1 with "info" looks up "info/card/1/info".
eng::GameObject* Battlelogic::SlotObject(int32_t index, const std::string& sub) const {
    std::string path = "info/card/" + std::to_string(index);
    if (!sub.empty()) path += "/" + sub;
    return uifind::Child(UITransform.get(), path);
}

// Searches the row by pointer first. A card that has left the row falls back to its stored Index,
// so the answer may name a slot that now holds another card; null gives -1.
int32_t Battlelogic::slotOf(const CardBase* card) const {
    for (int32_t i = 0; i < 3; ++i)
        if (card && CardList[static_cast<size_t>(i)].get() == card) return i;
    return card ? card->Index : -1;
}

void Battlelogic::Toast(const std::string& text) {
    GetBattleScreen()->Toast(text);
}

// --- lifecycle ------------------------------------------------------------------

void Battlelogic::InitBattle() {
    InstallSkillHooks();  // the skills' view of this run, the cast step and monster casts
    auto& dm = DataManager::Instance();
    auto& snap = BattleSaveData::Instance();
    // Must rise before this run schedules its first timer, since After stamps each callback with
    // the current value.
    ++runSerial_;
    // The saved map has to be in place before the stage config is looked up, because the level,
    // the layers and the hero choice below depend on that config.
    if (BLoadBattle) mapID = snap.mapid;

    stageConfig = dm.GetStageConfig(mapID);
    MaxLayer = stageConfig ? stageConfig->Max_layer() : 0;
    CHeroID = GameData::Instance().CurrentHeroID;
    // A resumed run keeps the hero it was played with: its slots and buffs
    // are that hero's. A hero the snapshot cannot name (0, unknown, no longer
    // owned) leaves the current one.
    if (BLoadBattle && snap.heroid > 0 && dm.GetHeroData(snap.heroid) &&
        GameData::Instance().BHaveHero(snap.heroid))
        CHeroID = snap.heroid;
    // Runs last, so a stage of type 2 imposes its own hero over both the current and the saved
    // one.
    if (stageConfig && stageConfig->Type() == 2) CHeroID = stageConfig->Open_id();

    BossBarMax = 35;
    ChooseUnlockChecks();

    Level = stageConfig ? stageConfig->Start_level() : 0;
    KillBossNum = KillMonsterNum = BossNum = BossBarNum = 0;
    score = -10;
    m_goldNum = -51;
    BEndAD = false;
    lastAddGoldTime = -1000.0f;
    lastAddGoldNum = 0;
    LastChoiceCard.reset();
    BAutoAttackNormal = false;

    // Comes before the hero and the cards are created; a later call would also drop whatever they
    // had registered by then.
    GameEventMgr::Instance().CleanAllEvent();

    // The widget lookups below all start from UITransform. Without a screen the references are
    // emptied, so nothing from an earlier screen is used.
    if (UILogicBase* ui = GetBattleScreen()->ScreenLogic()) {
        UITransform = ui->transform;
        host = ui->host;
    } else {
        UITransform = {};
        host = {};
    }
    uifind::SetActive(uifind::Child(UITransform.get(), "hp"), false);
    CardList = {};
    JifenLabelCount = uifind::Get<UILabelCount>(UITransform.get(), "TL/jf/num");

    // Precedes the restore, so on a resume the saved counters are the values that remain.
    InitLoot();

    if (BLoadBattle) {
        BossBarNum = snap.BossBarNum;
        BossNum = snap.BossNum;
        KillBossNum = snap.KillBossNum;
        KillMonsterNum = snap.KillMonsterNum;
        score = snap.score;
        m_goldNum = snap.m_goldNum;
        Level = snap.Level;
        BEndAD = snap.BEndAD;
        // The label gets GetGold(), not the raw field, and a gain of 0 because resuming earns
        // nothing.
        GetBattleScreen()->GoldChanged(GetGold(), 0);
        // The positions are a fixed layout shared with FillSnapshot, so both places must change
        // together. Indexes 8 and 9 hold the chuansong unit's id and number.
        const auto& cd = snap.ItemCD;
        monsterLootCD = cd[0];
        boxCD = cd[1];
        shopCD = cd[2];
        jitanCD = cd[3];
        shuxingCD = cd[4];
        duchangCD = cd[5];
        chuansongCD = cd[6];
        tupoCD = cd[7];
        chuansongUnitID = cd[8];
        chuansongUnitNum = cd[9];
    }

    AddAndUpdateStore(0);
    // Reads BossNum, so it has to follow the restore to show the resumed layer.
    UpdateStageName();

    Hero = std::make_shared<CHero>(CHeroID);
    bossBar = uifind::Get<eng::ui::UISlider>(UITransform.get(), "info/top/bar/Slider");
    bossBarEffobj = uifind::Child(UITransform.get(), "info/top/bar/eff");
    if (auto* s = bossBar.get()) s->SetValue(0);
    UpdateBossBar();

    AddCardClickInit();
    CardAndHeroInit();

    // Blocks row taps during the deal. DealTimers asks for the normal state at 2.0 seconds; this
    // countdown in Update is the second way out of the wait.
    ChangeState(EBattleState_Wait, 3.0f);

    // Skills of unfinished achievements are not offered; the hero's own
    // starting skills are (once each).
    skillnotUseList.clear();
    if (auto list = dm.GetChengjiuList()) {
        const auto& gd = GameData::Instance();
        for (const auto& row : *list) {
            if (!row) continue;
            const int32_t t = row->Type();
            // A type outside the array counts as progress 0. With 5 needed, progress 3 keeps the
            // skill on the list and progress 5 leaves it off.
            const int32_t have =
                (t >= 0 && t < GameData::kAchievementSlots) ? gd.ChengjiuData[static_cast<size_t>(t)] : 0;
            if (have < row->Neednum()) skillnotUseList.push_back(row->Skillid());
        }
    }
    for (size_t i = 0; i < 6 && i < Hero->SkillList.size(); ++i) {
        const int32_t id = SkillAt(Hero->SkillList, i).ID;
        if (id <= 0) continue;
        auto it = std::find(skillnotUseList.begin(), skillnotUseList.end(), id);
        if (it != skillnotUseList.end()) skillnotUseList.erase(it);
    }
    runevents::RunStart();
}

// Puts the row into its face-down starting position, fills the three slots and then starts the
// opening animation. The cards are placed before DealTimers, whose callbacks turn them over.
void Battlelogic::CardAndHeroInit() {
    for (int32_t i = 0; i < 3; ++i) {
        uifind::SetActive(SlotObject(i, "info"), false);
        if (auto* g = SlotObject(i, "bg1")) g->transform()->localPosition = eng::Vector3(0, 0, 0);
        if (auto* g = SlotObject(i, "bg2")) g->transform()->localPosition = eng::Vector3(0, 0, 0);
    }
    // A fresh start of map 1 whose stage number is still 0 gets card 21 in the middle slot; its
    // other two slots are drawn as usual.
    const bool firstRun = mapID == 1 && MapData::Instance().GetStageNum(1) == 0;
    const auto& snap = BattleSaveData::Instance();
    for (int32_t i = 0; i < 3; ++i) {
        int32_t id = 0;
        if (BLoadBattle) id = snap.CardID[static_cast<size_t>(i)];
        // A saved 0 stands for a used-up card. With saved ids 12, 0 and 30, slots 0 and 2 come
        // back as they were and slot 1 draws a new card.
        if (id == 0) {
            if (!BLoadBattle && firstRun && i == 1)
                id = 21;
            else
                id = GetCardID(i);
        }
        PlaceCard(i, id);
    }
    CreateHudTextComponent();
    DealTimers();
}

// The opening runs on a fixed timeline: the backs spread at 1.0 second, the cards turn from 1.5,
// taps open at 2.0 and the chat starts at 2.5. Callbacks look their slot objects up when they
// fire, so a slot that is missing by then is skipped.
void Battlelogic::DealTimers() {
    After(1.0f, [this] {
        for (int32_t i = 0; i < 3; ++i) {
            const float d = 0.05f * static_cast<float>(i);
            if (auto* g = SlotObject(i, "bg1")) {
                battledetail::Delayed(eng::ui::TweenPosition::Begin(g, 0.1f, eng::Vector3(10, 10, 0)), d);
            }
            if (auto* g = SlotObject(i, "bg2")) {
                battledetail::Delayed(eng::ui::TweenPosition::Begin(g, 0.2f, eng::Vector3(20, 20, 0)), d);
            }
        }
    });
    After(1.5f, [this] {
        for (int32_t i = 0; i < 3; ++i) {
            // Each card starts 0.1 second after the one before it. For the third, the back shrinks
            // from 1.7 seconds, the face grows from 1.91 and the model bobs from 2.16.
            const float d = 0.1f * static_cast<float>(i);
            if (auto* back = SlotObject(i, "back")) {
                back->transform()->localScale = eng::Vector3::one();
                battledetail::Delayed(eng::ui::TweenScale::Begin(back, cardScaleTime, CardScaleZero), d);
            }
            if (auto* face = SlotObject(i, "info")) {
                face->SetActive(true);
                // The face starts at the size the back shrinks to, so it can be active during its
                // delay and takes over where the back ends.
                face->transform()->localScale = CardScaleZero;
                battledetail::Delayed(eng::ui::TweenScale::Begin(face, cardScaleTime, eng::Vector3::one()),
                                      d + 0.21f);
            }
            // The model bobs once the face is up.
            if (auto* model = SlotObject(i, "info/model"))
                if (auto* bob = model->GetComponent<eng::ui::TweenPosition>()) {
                    bob->duration = 0.2f;
                    bob->ResetToBeginning();
                    battledetail::Delayed(bob, d + 0.46f);
                }
        }
    });
    for (float t : {1.6f, 1.85f, 2.1f})
        After(t, [] { AudioTools::PlaySound("kz_fanpai_soundpkg", 1.0f, false); });
    After(2.0f, [this] { ChangeState(EBattleState_Normal, 0); });
    After(2.5f, [this] {
        for (auto& c : CardList)
            if (c) c->InitChatShow();
    });
}

void Battlelogic::ChangeState(EBattleState state, float time) {
    battleState = state;
    // The time counts only for the wait state; with any other state it is ignored and stateTime
    // keeps its old value.
    if (state == EBattleState_Wait) stateTime = time;
}

// While a skill plays, the frame belongs to updateSkill alone. In the wait state the countdown
// runs, and when it ends the last attack may be repeated automatically.
void Battlelogic::Update() {
    switch (battleState) {
        case EBattleState_skillPlay:
            if (updateSkill) updateSkill();
            return;
        case EBattleState_Wait: {
            stateTime -= static_cast<float>(eng::Time::deltaTime());
            if (stateTime > 0) return;
            // Set before the automatic attack, so CardClickEff starts from the normal state and
            // may change it again.
            battleState = EBattleState_Normal;
            if (!AutoAttack || !BAutoAttackNormal || !LastChoiceCard || !Hero) return;
            // The repeat stops at 20% of the health bar or below; the negated comparison also
            // stops it when the value is not a number.
            if (!(Hero->GetHPBarValue() > 0.2f)) return;
            const auto& c = *LastChoiceCard;
            if (c.Type != ECardType_Monster || c.BDie() || c.BRun) return;
            const int32_t slot = slotOf(&c);
            // slotOf may have answered with a stale Index, so the slot must still hold this very
            // card. Otherwise the attack would hit whatever card took its place.
            if (slot < 0 || CardList[static_cast<size_t>(slot)] != LastChoiceCard) return;
            GetBattleScreen()->AutoAttackCue();
            CardClickEff(slot);
            return;
        }
        default:
            return;
    }
}

// --- autosave ---------------------------------------------------------------------

void Battlelogic::FillSnapshot(BattleSnapshot& s) const {
    // Starts from defaults: the buff lists below are appended to and would otherwise keep entries
    // from an earlier snapshot, and without a hero the hero fields stay at their defaults.
    s = BattleSnapshot{};
    s.mapid = mapID;
    s.heroid = CHeroID;
    s.BossBarNum = BossBarNum;
    s.BossNum = BossNum;
    s.KillBossNum = KillBossNum;
    s.KillMonsterNum = KillMonsterNum;
    s.score = score;
    s.m_goldNum = m_goldNum;
    s.Level = Level;
    // A used-up or killed card still waiting for its replacement is saved as
    // 0, so a resume draws a new card instead of handing the used one back.
    for (size_t i = 0; i < 3; ++i) s.CardID[i] = CardList[i] && !CardList[i]->BDie() ? CardList[i]->ID : 0;
    if (Hero) {
        for (size_t i = 0; i < 6; ++i) {
            s.AddAtt[i] = Hero->AddAtt[i];
            s.EventAtt[i] = Hero->EventAtt[i];
        }
        s.HP = Hero->HP;
        s.MP = Hero->MP;
        s.SkillNum = Hero->SkillNum;
        for (size_t i = 0; i < 12 && i < Hero->SkillList.size(); ++i) {
            const SkillData& sd = SkillAt(Hero->SkillList, i);
            s.SID[i] = sd.ID;
            s.SCD[i] = sd.CD;
            s.SLevel[i] = sd.Level;
            s.SMaxLevel[i] = sd.MaxLevel;
        }
        if (Hero->buffManager) {
            for (const auto& b : Hero->buffManager->buffList) {
                // The four buff lists are parallel, with one index describing one buff. Skipping
                // an entry before the first push keeps them aligned.
                if (!b || b->bremove) continue;
                s.buffid.push_back(b->BuffID);
                s.buffLayer.push_back(b->Layer);
                s.buffLevel.push_back(b->SkillLevel);
                s.buffSkillID.push_back(b->SkillID);
            }
        }
    }
    s.ItemCD[0] = monsterLootCD;
    s.ItemCD[1] = boxCD;
    s.ItemCD[2] = shopCD;
    s.ItemCD[3] = jitanCD;
    s.ItemCD[4] = shuxingCD;
    s.ItemCD[5] = duchangCD;
    s.ItemCD[6] = chuansongCD;
    s.ItemCD[7] = tupoCD;
    s.ItemCD[8] = chuansongUnitID;
    s.ItemCD[9] = chuansongUnitNum;
    s.BEndAD = BEndAD;
}

// No exception leaves this method: a failed snapshot is logged and the pause goes on. The second
// handler catches what does not derive from std::exception.
void Battlelogic::Onpause() {
    try {
        save::SnapshotOnPause(LiveRun(*this));
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("Onpause: ") + e.what());
    } catch (...) {
        eng::Log::Error("Onpause failed");
    }
}

// --- row input ----------------------------------------------------------------------

void Battlelogic::AddCardClickInit() {
    auto* h = host.get();
    if (!h) return;
    for (int32_t i = 0; i < 3; ++i) {
        auto* go = SlotObject(i);
        if (!go) continue;
        h->AddClick(go, UIHostBase::VoidDelegate::Bind(this, &Battlelogic::CardClick));
        h->AddLongPress(go, UIHostBase::BoolDelegate::Bind(this, &Battlelogic::CardPress));
    }
}

namespace {
// Slot objects are named by their index, so just "0", "1" and "2" are accepted; "10", "3" or a
// null object give -1, which the index handlers reject.
int32_t NameIndex(eng::GameObject* go) {
    if (!go) return -1;
    const std::string& n = go->name();
    if (n.size() != 1 || n[0] < '0' || n[0] > '2') return -1;
    return n[0] - '0';
}
}  // namespace

void Battlelogic::CardClick(eng::GameObject* go) {
    CardClickIndex(NameIndex(go));
}
void Battlelogic::CardPress(eng::GameObject* go, bool state) {
    CardPressIndex(NameIndex(go), state);
}

void Battlelogic::CardClickIndex(int32_t index) {
    if (battleState == EBattleState_Wait || battleState == EBattleState_skillWait ||
        battleState == EBattleState_skillPlay)
        return;
    const auto screen = GetBattleScreen();
    const bool skillOpen = screen->SkillChoiceOpen();
    // The shop is asked about only when no skill offer exists, so at most one panel is brought
    // back per tap.
    const bool shopOpen = !skillOpen && screen->ShopOpen();
    if (skillOpen || shopOpen) {
        if (skillOpen) screen->ShowSkillChoice();
        if (shopOpen) screen->ShowShop();
        Toast(Language::qingxianxuanze);
        return;
    }
    // Checked after the pending panels, so even a tap without a valid slot brings an open choice
    // back.
    if (index < 0 || index > 2) return;
    const EBattleState before = battleState;
    CardClickEff(index);
    // A turn counts only when the tap changed the state; a tap that leaves the state as it was
    // costs no turn.
    if (battleState != before) runevents::Turn();
}

void Battlelogic::CardPressIndex(int32_t index, bool state) {
    // Acts on the call with `state` true; the one with false does nothing.
    if (!state || index < 0 || index > 2) return;
    // The copied pointer keeps the card alive through this call even if its slot is refilled
    // meanwhile.
    auto card = CardList[static_cast<size_t>(index)];
    if (!card) return;
    const int32_t t = card->Type;
    // A potion explodes only in the normal state and with the matching hero buff. In every other
    // case the press falls through to the information panel, which may open in any state.
    if (battleState == EBattleState_Normal &&
        (t == ECardType_HP || t == ECardType_Mp || t == ECardType_Duping) && Hero && Hero->buffManager &&
        Hero->buffManager->GetABuffbyType(BuffType_yaoshui_baozha)) {
        battledetail::PotionExplosion(*this, index);
        return;
    }
    AudioTools::PlaySound("kz_normalclick_soundpkg", 1.0f, false);
    // Clears the flag Update needs for repeating an attack, so looking at a card ends the
    // automatic attacks.
    BAutoAttackNormal = false;
    GetBattleScreen()->OpenCardInfo(card);
}

// --- small accessors -------------------------------------------------------------------

bool Battlelogic::BBoss(int32_t id) const {
    if (!stageConfig) return false;
    for (int32_t b : stageConfig->Bossid())
        if (b == id) return true;
    return false;
}

// Looks at HP directly instead of asking BDie(); empty slots are passed over.
bool Battlelogic::bHaveCardDie() const {
    for (const auto& c : CardList)
        if (c && c->HP <= 0) return true;
    return false;
}

void Battlelogic::ShowTextEff(int32_t index, const std::string& text, HeadTextColorType type) {
    if (index < 0 || index > 2) return;
    // The reference is empty when the template or the slot was missing at creation; the text is
    // then dropped.
    if (auto* h = HUDTextList[static_cast<size_t>(index)].get()) h->Add(text, static_cast<int>(type), 0.0f);
}

// The head texts hang under the slots, not under the cards, so they remain when a slot's card is
// replaced.
void Battlelogic::CreateHudTextComponent() {
    auto tmpl = uiassets::AsTemplate(ResourceManager::Instance().GetResource(GlobalVariable::HudTextName));
    if (!tmpl) return;
    for (int32_t i = 0; i < 3; ++i) {
        auto* slot = SlotObject(i);
        if (!slot) continue;
        auto* go = eng::GameObject::Instantiate(*tmpl, slot);
        go->transform()->localPosition = eng::Vector3(0, 45, 0);
        go->transform()->localScale = eng::Vector3::one();
        HUDTextList[static_cast<size_t>(i)] = go->GetComponentInChildren<eng::ui::UIHeadText>();
    }
}

std::string Battlelogic::StageNameText() const {
    // BossNum counts from 0 and the shown layer from 1, so BossNum 4 reads "第5层".
    return (stageConfig ? stageConfig->Name() : std::string()) + ":第" +
           std::to_string(runmath::Add(BossNum, 1)) + "层";
}

void Battlelogic::UpdateStageName() {
    if (auto* l = uifind::Get<eng::ui::UILabel>(UITransform.get(), "info/top/name"))
        l->SetText(StageNameText());
}

void Battlelogic::UpdateBossBar() {
    // With a maximum of 35, a BossBarNum of 7 fills the bar to 0.2. A maximum of 0 or less gives 0
    // instead of dividing by it.
    if (auto* s = bossBar.get())
        s->SetValue(BossBarMax > 0 ? static_cast<float>(BossBarNum) / static_cast<float>(BossBarMax) : 0.0f);
    uifind::SetActive(bossBarEffobj.get(), BossBarNum >= BossBarMax);
}

// The "playui" object is hidden for both values of `state`; only "del" follows it.
void Battlelogic::SetSkillDelState(bool state) {
    uifind::SetActive(uifind::Child(UITransform.get(), "info/hero/info/skill/playui"), false);
    uifind::SetActive(uifind::Child(UITransform.get(), "info/hero/info/skill/del"), state);
    // Row taps are ignored for the next 0.2 seconds, after which Update restores the normal state.
    ChangeState(EBattleState_Wait, 0.2f);
}

void Battlelogic::ShakeEffect(float, int32_t) {
    // Shook the legacy map battle's camera; no unit parent is ever set here.
}
