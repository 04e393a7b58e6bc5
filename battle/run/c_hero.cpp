/*
 * Builds the hero's card on the battle screen and runs its attributes, bars, damage, healing and
 * revival. Construction runs Init, which binds the widgets, makes the buff manager and skill
 * slots, then either restores the saved run or starts fresh from config and training. After that,
 * UpdateAtt turns base, AddAtt and EventAtt into the live attributes and resizes the bars, while
 * DecHP, IncHP, DecMP and IncMP move the points and ask buffManager for buffs that alter the
 * amount. These four use buffManager without a null check, so BuffInit has to come first. DecHP
 * stops at 0 HP and does not settle death; GotoDie does that as a separate step.
 */
#include "battle/run/c_hero.h"

#include <algorithm>
#include <string>

#include "battle/run/card_run.h"
#include "battle/run/hero_skill_slots.h"
#include "battle/run/run_math.h"
#include "config/data_manager.h"
#include "core/audio_tools.h"
#include "core/battle_funcion.h"
#include "core/global_function.h"
#include "core/global_variable.h"
#include "core/resource_manager.h"
#include "engine/ui/grid.h"
#include "engine/ui/head_text.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween.h"
#include "save/battle_save_data.h"
#include "save/game_data.h"
#include "ui/ui_host_base.h"

using eng::GameObject;
namespace ui = eng::ui;

// The card view helpers of card_base.cpp.
namespace cardview {
GameObject* Child(GameObject* from, const std::string& path);
void Show(GameObject* go, bool on);
void SetLabel(GameObject* go, const std::string& text);
void ClearChildren(GameObject* go);
void Reposition(GameObject* go);
GameObject* PlaceLoaded(const std::string& name, GameObject* parent);
void PlayEffect(const std::string& name, GameObject* parent, eng::Vector3 pos, float time);
}  // namespace cardview
using namespace cardview;

int32_t CHero::XintiaoSoundID = 0;

namespace {
// Percentage of base, rounded to nearest by adding a half before truncating: Pct(33, 20) is 6.6 +
// 0.5 = 7.1, so 7.
int32_t Pct(int32_t base, int32_t pct) {
    return runmath::Trunc(static_cast<float>(base) * static_cast<float>(pct) * 0.01f + 0.5f);
}
}  // namespace

// ID has to be set before Init, which looks up the config row and the training data with it. A
// virtual call from a constructor does not reach a subclass, so it is this class's Init that runs.
CHero::CHero(int32_t id) : CardBase(id) {
    ID = id;
    BHero = true;
    Init();
}

// buffManager lives in the base class and would otherwise be destroyed after CHero's own fields.
// Buffs hold a raw pointer to this card, so they go first, while the whole hero still exists.
CHero::~CHero() {
    buffManager.reset();
}

void CHero::Init() {
    hConfig = DataManager::Instance().GetHeroData(ID);
    HeroTrans = Child(cardrun::UIRoot(), "info/hero/info");
    GameObject* root = HeroTrans.get();
    GameObject* hpf = Child(root, "hp/Foreground");
    GameObject* mpf = Child(root, "mp/Foreground");
    HpBar = hpf ? hpf->GetComponent<ui::UISprite>() : nullptr;
    MpBar = mpf ? mpf->GetComponent<ui::UISprite>() : nullptr;
    if (HpBar) HpBar->SetWidth(10);
    if (MpBar) MpBar->SetWidth(10);
    ModelTrans = Child(root, "head/effpos");
    haveZhufuList.clear();

    SetLabel(Child(root, "head/Label"), hConfig ? hConfig->Name() : std::string());
    SkillNum = 8;
    HP = 1;
    MP = 0;
    SkillList.clear();

    GameObject* item = Child(root, "skill/item");
    GameObject* grid = Child(root, "skill/grid");
    if (item && grid) ClearChildren(grid);
    for (int32_t i = 0; i < kSlotCount; ++i) {
        if (item && grid) {
            // The template is switched on so that its copies start active; it is hidden again
            // after the loop.
            item->SetActive(true);
            GameObject* slot = GameObject::Instantiate(*item, grid);
            slot->transform()->localScale = eng::Vector3{1, 1, 1};
            slot->SetName(std::to_string(i));
            Show(Child(slot, "s"), false);
            BindSlotWidget(slot);
        }
        // The record is added even when the widgets are missing, so SkillList has its 14 entries
        // and the restore below can index 0 to 11.
        SkillList.emplace_back();
    }
    Show(item, false);
    Reposition(grid);

    // Must precede the AddBuff calls below, in both the restored and the fresh branch.
    BuffInit();

    HeroData* data = GameData::Instance().GetHeroData(ID);

    Show(Child(root, "skill/playui"), false);
    Show(Child(root, "skill/del"), false);
    // Creates the slots object. AddAndUpdateSkill silently does nothing without it, so learning
    // skills before this point would lose them.
    BindSkillPanel();
    if (UIHostBase* host = cardrun::ScreenHost()) {
        if (GameObject* model = Child(root, "head/model"); model && hConfig)
            host->SetUITexture(model, hConfig->Model());
    }
    CreateHudTextComponent();

    if (cardrun::LoadBattle()) {
        const BattleSaveData& s = BattleSaveData::Instance();
        for (size_t i = 0; i < s.buffid.size(); ++i) {
            // The saved lists run in parallel but may differ in length: a missing layer count
            // becomes 1, and a missing skill id or level leaves the buff's own default.
            int32_t layer = i < s.buffLayer.size() ? s.buffLayer[i] : 1;
            if (auto b = buffManager->AddBuff(s.buffid[i], layer, nullptr, 0)) {
                if (i < s.buffSkillID.size()) b->SkillID = s.buffSkillID[i];
                if (i < s.buffLevel.size()) b->SkillLevel = s.buffLevel[i];
            }
        }
        // Assigned after the buffs are back, so whatever their add logic put into AddAtt is
        // replaced by the saved totals instead of being added on top.
        AddAtt = s.AddAtt;
        EventAtt = s.EventAtt;
        UpdateAtt();
        // Set after UpdateAtt, which fills HP and MP when the old maximum was 0 and caps them at
        // the new one; the other order could overwrite the saved values.
        HP = s.HP;
        MP = s.MP;
        UpdateHPbar();
        UpdateMpBar();
        HPWidthEff();
        MPWidthEff();
        SkillNum = std::clamp(s.SkillNum, 0, kMaxSkillNum);
        for (size_t i = 0; i < 12; ++i) {
            SkillData& slot = SkillList[i];
            slot.ID = s.SID[i];
            slot.CD = s.SCD[i];
            slot.Level = s.SLevel[i];
            slot.MaxLevel = s.SMaxLevel[i];
            // An empty slot needs no lookup. For the others, icon, cast type and full cooldown are
            // taken from the skill's config row, not from the save.
            if (slot.ID <= 0) continue;
            if (auto sc = DataManager::Instance().GetSkillConfig(slot.ID)) {
                slot.icon = sc->Icon();
                slot.CastType = static_cast<ECastType>(sc->Cast_type());
                slot.Config = sc;
                slot.MaxCD = sc->Maxcd();
            }
        }
        PushSkillSlots();
    } else {
        for (size_t i = 0; i < 6; ++i) {
            int32_t train = data ? data->TrainData[i] : 0;
            // Entries 0 and 3 are maximum HP and MP, where a training point counts ten times: 7
            // points give 70 HP but only 7 attack. This is a plain assignment, so it has to come
            // before the buffs, whose changes add to AddAtt.
            AddAtt[i] = (i == 0 || i == 3) ? runmath::Mul(train, 10) : train;
        }
        if (hConfig) {
            for (int32_t id : hConfig->Bufflist())
                if (id > 0) buffManager->AddBuff(id, 1, nullptr, 0);
            for (int32_t id : hConfig->Skillidlist())
                if (id > 0) AddAndUpdateSkill(id, false);
        }
        // A skill also present in the config list was learned just above, so here it gains a
        // level.
        if (data)
            for (int32_t id : data->SkillList) AddAndUpdateSkill(id, false);
        UpdateAtt();
        // Filled last, once buffs and skills have had their chance to change the maxima.
        HP = MaxHp;
        MP = MaxMp;
        UpdateHPbar();
        UpdateMpBar();
    }
    UpdateSkillUI();
}

// Replaces the manager, dropping buffs held before, and clears their icons. BuffItem is the hidden
// icon template and BuffParent the place for icons.
void CHero::BuffInit() {
    buffManager = std::make_unique<BuffManager>(this);
    GameObject* root = HeroTrans.get();
    ClearChildren(Child(root, "buff"));
    BuffItem = Child(root, "buffitem");
    Show(BuffItem.get(), false);
    BuffParent = Child(root, "buff");
}

void CHero::CreateHudTextComponent() {
    GameObject* root = HeroTrans.get();
    if (!root) return;
    // Over the portrait: from the middle of the hero's panel the numbers
    // rise into the HP and MP bars beside it.
    GameObject* head = Child(root, "head");
    GameObject* go = PlaceLoaded(GlobalVariable::HudTextName, head ? head : root);
    if (!go) return;
    hudText = go->GetComponentInChildren<ui::UIHeadText>();
}

// --- attributes ---------------------------------------------------------------------------

void CHero::ChangeAtt(int32_t type, int32_t v) {
    // Types index AddAtt: 0 maximum HP, 1 attack, 2 defense, 3 maximum MP, 4 XingYun, 5 Diaolv.
    // Others are ignored.
    if (type < 0 || type >= 6) return;
    runmath::AddTo(AddAtt[static_cast<size_t>(type)], v);
    UpdateAtt();
    AttChangeEff(type);
}

// Works like ChangeAtt but keeps event gains in their own array, which is saved and restored
// separately.
void CHero::AddEventAtt(int32_t type, int32_t v) {
    if (type < 0 || type >= 6) return;
    runmath::AddTo(EventAtt[static_cast<size_t>(type)], v);
    UpdateAtt();
    AttChangeEff(type);
}

// Recomputes the six attributes from their three sources, so calling it again without a change has
// no effect. A config row that is missing or too short counts as 0.
void CHero::UpdateAtt() {
    auto att = [&](size_t i) {
        const int32_t base = hConfig && i < hConfig->Att_value().size() ? hConfig->Att_value()[i] : 0;
        return runmath::Add(base, AddAtt[i], EventAtt[i]);
    };
    const int32_t oldMaxHp = MaxHp, oldMaxMp = MaxMp;
    MaxHp = att(0);
    Attack = att(1);
    Defense = att(2);
    MaxMp = att(3);
    XingYun = att(4);
    Diaolv = att(5);
    GameObject* root = HeroTrans.get();
    SetLabel(Child(root, "att/1/Label"), std::to_string(Attack));
    SetLabel(Child(root, "att/2/Label"), std::to_string(Defense));
    SetLabel(Child(root, "att/3/Label"), std::to_string(XingYun));
    SetLabel(Child(root, "att/4/Label"), std::to_string(Diaolv));
    if (MaxHp != oldMaxHp) {
        // A higher maximum does not heal, except the first time, when it was 0. A lower one cuts
        // HP down: 80 of 100 stays 80 at a maximum of 120 but becomes 60 at 60.
        if (oldMaxHp == 0 || HP > MaxHp) HP = MaxHp;
        // The bar is 1.5 wide per point, up to 450: a maximum of 200 gives 300, and from 300 on it
        // grows no more.
        hpminiWidth = std::min(runmath::Trunc(static_cast<float>(MaxHp) / 100.0f * 150.0f), 450);
        UpdateHPbar();
        HPWidthEff();
    }
    if (MaxMp != oldMaxMp) {
        if (oldMaxMp == 0 || MP > MaxMp) MP = MaxMp;
        mpminiWidth = std::min(runmath::Trunc(static_cast<float>(MaxMp) / 100.0f * 150.0f), 450);
        UpdateMpBar();
        MPWidthEff();
    }
}

void CHero::AttChangeEff(int32_t type) {
    static const char* const kPaths[6] = {"hp/icon", "att/1/Label", "att/2/Label",
                                          "mp/icon", "att/3/Label", "att/4/Label"};
    if (type < 0 || type >= 6) return;
    GameObject* go = Child(HeroTrans.get(), kPaths[type]);
    if (!go) return;
    // The widget keeps one tween, so a second change during the swell restarts it rather than
    // stacking another.
    auto* ts = go->GetOrAddComponent<ui::TweenScale>();
    ts->from = eng::Vector3{1, 1, 1};
    ts->to = eng::Vector3{2, 2, 2};
    ts->duration = 0.2f;
    // There and back: the widget swells and ends at its own size.
    ts->animationCurve = {{0.f, 0.f}, {0.5f, 1.f}, {1.f, 0.f}};
    ts->ResetToBeginning();
    ts->PlayForward();
}

// --- bars ------------------------------------------------------------------------------------

namespace {
void PaintBar(GameObject* root, const std::string& part, ui::UISprite* bar, int32_t v, int32_t max,
              int32_t width) {
    // The product is taken in 64 bits so that a large value times the width cannot overflow. A
    // maximum of 0 gives an empty bar instead of a division by zero.
    int32_t w = max > 0 ? runmath::Trunc(static_cast<double>(static_cast<int64_t>(v) * width) / max) : 0;
    if (w < 0) w = 0;
    if (bar) bar->SetWidth(w);
    SetLabel(Child(root, part + "/Label"), std::to_string(v) + "/" + std::to_string(max));
    GameObject* shortFill = Child(root, part + "/s");
    GameObject* barGo = bar ? bar->gameObject() : nullptr;
    // Fills narrower than 18 use the separate piece "s" in place of the normal bar: 5 of 100 at
    // width 180 is 9, so "s" shows. At 0 both are hidden.
    if (w > 0 && w < 18) {
        Show(barGo, false);
        Show(shortFill, true);
        if (shortFill)
            if (auto* s = shortFill->GetComponent<ui::UIWidget>()) s->SetWidth(w);
    } else {
        Show(barGo, w != 0);
        Show(shortFill, false);
    }
}
}  // namespace

void CHero::UpdateHPbar() {
    PaintBar(HeroTrans.get(), "hp", HpBar.get(), HP, MaxHp, hpminiWidth);
}

void CHero::UpdateMpBar() {
    PaintBar(HeroTrans.get(), "mp", MpBar.get(), MP, MaxMp, mpminiWidth);
}

void CHero::WidthTween(const std::string& path, int32_t to, bool first) {
    GameObject* go = Child(HeroTrans.get(), path);
    if (!go) return;
    auto* tw = go->GetOrAddComponent<ui::TweenWidth>();
    auto* widget = go->GetComponent<ui::UIWidget>();
    // The first showing grows from 0 over a second; later ones start at the present width and take
    // half that time.
    tw->from = first ? 0 : (widget ? widget->width() : tw->value());
    tw->to = to;
    tw->duration = first ? 1.0f : 0.5f;
    tw->delay = 0;
    tw->ResetToBeginning();
    tw->PlayForward();
}

void CHero::BarWidthEff(const std::string& bar, int32_t value, int32_t max, int32_t width) {
    int32_t w = max > 0 ? runmath::Trunc(static_cast<double>(static_cast<int64_t>(value) * width) / max) : 0;
    WidthTween(bar + "/Background", width + 8, bfirsthpeff);
    WidthTween(bar + "/back", width, bfirsthpeff);
    WidthTween(bar + "/Foreground", std::max(0, w), bfirsthpeff);
}

void CHero::HPWidthEff() {
    BarWidthEff("hp", HP, MaxHp, hpminiWidth);
}

void CHero::MPWidthEff() {
    BarWidthEff("mp", MP, MaxMp, mpminiWidth);
    // The flag is shared by both bars, so HPWidthEff has to be called before this method for the
    // HP bar to get its opening animation too.
    bfirsthpeff = false;
}

// --- damage and healing ---------------------------------------------------------------------------

void CHero::DecHP(DamageResult damage, const std::string& eff, HeadTextColorType colortype, int32_t dtype) {
    (void)eff;  // the hero's hits show no effect
    int32_t v = damage.Value;
    if (v < 1) return;
    // Only dtype 0 asks bCanDecHP; other kinds of damage skip that check.
    if (dtype == 0 && !bCanDecHP(damage)) return;
    BuffManager& bm = *buffManager;

    // Each shell layer absorbs one point: 5 layers against 8 damage let 3 through. A fully
    // absorbed hit ends here, with no text, life steal or reaction buffs.
    if (auto shell = bm.GetABuffbyType(BuffType_liziwaike)) {
        shell->BuffTriggerSkillEff();
        int32_t L = shell->Layer;
        if (L >= v) {
            shell->LayerDec(v);
            return;
        }
        shell->LayerDec(L);
        v -= L;
    }
    // The attacker heals half of what passed the shell, rounded down, and spends a layer. This
    // stands before the curse, so the curse's extra damage is not stolen.
    if (HP > 0 && damage.Attacker &&
        (damage.Type == EDamageType::Normal || damage.Type == EDamageType::Skill) &&
        damage.Attacker->buffManager) {
        if (auto ls = damage.Attacker->buffManager->GetABuffbyType(BuffType_xixue)) {
            ls->BuffTriggerSkillEff();
            damage.Attacker->IncHP(v / 2, "");
            ls->LayerDec(1);
        }
    }
    if (bm.BHaveBuffType(BuffType_zuzou)) {
        // The curse adds 30 percent, rounded down but at least 1: 11 becomes 14 and 2 becomes 3.
        v = runmath::Add(v, std::max(1, runmath::Trunc(static_cast<float>(v) * 0.3f)));
        colortype = HeadTextColorType::Zhuzhou;
    }
    if (MP > 0) {
        if (auto ms = bm.GetABuffbyType(BuffType_dechp_usemp)) {
            ms->BuffTriggerSkillEff();
            int32_t c = ms->GetBuffValue();
            // Each MP stands for c damage; the check also prevents a division by zero. With c = 4,
            // a hit of 10 costs 2.5, rounded to 3 MP. With only 2 MP left, both are spent, 8
            // damage is covered and 2 goes on to HP.
            if (c > 0) {
                int32_t e = runmath::Trunc(static_cast<float>(v) / static_cast<float>(c) + 0.5f);
                if (MP >= e) {
                    DecMP(e, true);
                    return;
                }
                // Saved first because DecMP empties MP before the covered damage is worked out.
                int32_t mpBefore = MP;
                DecMP(MP, true);
                v = runmath::Sub(v, runmath::Mul(mpBefore, c));
                if (v <= 0) return;
            }
        }
    }
    HP = runmath::Sub(HP, v);
    if (HP < 0) {
        HP = 0;
    } else {
        if (auto b = bm.GetABuffbyType(BuffType_dechp_addhudun)) {
            // Damage adds up across hits and each full 20 grants the buff once, hence the loop: 15
            // stored plus a hit of 30 makes 45, which grants two and keeps 5.
            b->tempValue += v;
            while (b->tempValue >= 20) {
                b->tempValue -= 20;
                const auto& c = *b->buffConfig;
                bm.AddBuff(c.Value3(), runmath::Add(c.Value1(), runmath::Mul(b->SkillLevel, c.Value2())),
                           this, 0);
                b->BuffTriggerSkillEff();
            }
        }
        if (auto b = bm.GetABuffbyType(BuffType_dechp_addmp)) {
            IncMP(Pct(MaxMp, b->GetBuffValue()));
            b->BuffTriggerSkillEff();
        }
    }
    UpdateHPbar();
    ShowTextEff("-" + std::to_string(v), colortype);
    UpdateLowHpWarning();
}

void CHero::UpdateLowHpWarning() {
    GameObject* overlay = Child(cardrun::UIRoot(), "hp");
    // The limit rises with the level: at level 5 the warning is on at 19 HP and off at 20.
    if (HP < runmath::Add(cardrun::Level(), 15)) {
        Show(overlay, true);
        // Only 0 permits a start, so repeated hits neither stack loops nor retry one that was
        // refused with -1.
        if (XintiaoSoundID == 0) XintiaoSoundID = AudioTools::PlaySound("kz_xintiao_soundpkg", 0.5f, true);
    } else {
        Show(overlay, false);
        if (XintiaoSoundID > 0) StopXintiao();
    }
}

void CHero::StopXintiao() {
    if (XintiaoSoundID > 0) AudioTools::StopSound(XintiaoSoundID);
    // Also clears a refused -1, so the heartbeat can be tried again.
    XintiaoSoundID = 0;
}

void CHero::IncHP(int32_t value, const std::string& eff) {
    BuffManager& bm = *buffManager;
    if (bm.BHaveBuffType(BuffType_jinzhi_huifu)) return;
    if (auto b = bm.GetABuffbyType(BuffType_addhp_addpct)) {
        value = runmath::Add(value, Pct(value, b->GetBuffValue()));
        b->BuffTriggerSkillEff();
    }
    HP = runmath::Add(HP, value);
    if (HP > MaxHp) {
        if (MP < MaxMp) {
            if (auto b = bm.GetABuffbyType(BuffType_addhp_out_addmp)) {
                // The surplus becomes MP: 95 of 100 healed by 20 gives 15. HP is still above its
                // maximum during this call, so IncMP's own overflow rule cannot send points back
                // and the two do not loop.
                IncMP(runmath::Sub(HP, MaxHp));
                b->BuffTriggerSkillEff();
            }
        }
        HP = MaxHp;
    }
    ShowTextEff("+" + std::to_string(value), HeadTextColorType::AddHp);
    UpdateHPbar();
    PlayEffect(eff, Child(HeroTrans.get(), "head/effpos"), eng::Vector3{0, 0, 0}, 1.0f);
    // Healing only ever ends the warning; starting it is left to UpdateLowHpWarning.
    if (HP >= runmath::Add(cardrun::Level(), 15)) {
        if (XintiaoSoundID > 0) StopXintiao();
        Show(Child(cardrun::UIRoot(), "hp"), false);
    }
}

void CHero::DecMP(int32_t value, bool bshow) {
    // MP stops at 0, yet the floating text shows the amount asked for, even when less was left.
    MP = std::max(0, runmath::Sub(MP, value));
    UpdateMpBar();
    if (value > 0 && bshow) ShowTextEff("-" + std::to_string(value), HeadTextColorType::MP);
}

void CHero::IncMP(int32_t value) {
    BuffManager& bm = *buffManager;
    if (bm.BHaveBuffType(BuffType_jinzhi_huifu)) return;
    MP = runmath::Add(MP, value);
    if (MP > MaxMp) {
        if (HP < MaxHp) {
            if (auto b = bm.GetABuffbyType(BuffType_addmp_out_addhp)) {
                // Mirror of the HP overflow: MP is still above its maximum here, so IncHP cannot
                // pass the surplus back.
                IncHP(runmath::Sub(MP, MaxMp), "");
                b->BuffTriggerSkillEff();
            }
        }
        MP = MaxMp;
    }
    ShowTextEff("+" + std::to_string(value), HeadTextColorType::MP);
    UpdateMpBar();
}

void CHero::ShowTextEff(const std::string& Text, HeadTextColorType type) {
    if (auto* h = hudText.get()) h->Add(Text, static_cast<int>(type), 0.0f, false);
}

bool CHero::GotoDie() {
    // Zeroed first so that the revive amount is counted from nothing. The single-use revive is
    // tried first and is removed once used.
    HP = 0;
    BuffManager& bm = *buffManager;
    bool revived = false;
    if (auto b = bm.GetABuffbyType(BuffType_fuhuo)) {
        int32_t amount = Pct(MaxHp, b->GetBuffValue());
        IncHP(amount, "");
        // A no-healing buff must not leave a revived hero at 0.
        if (HP <= 0) HP = std::clamp(amount, 1, std::max(1, MaxHp));
        UpdateHPbar();
        b->BuffTriggerSkillEff();
        bm.RemoveBuff(b->BuffID);
        revived = true;
    } else if (auto e = bm.GetABuffbyType(BuffType_wuxianfuhuo); e && MaxHp >= 100) {
        // This revive is not used up; it costs half the maximum HP each time and needs at least
        // 100. From 240 it works at 240 and 120, then 60 is too low. UpdateAtt must follow before
        // the heal, so that the hero is filled to the reduced maximum.
        AddAtt[0] -= MaxHp / 2;
        UpdateAtt();
        IncHP(MaxHp, "");
        if (HP <= 0) HP = MaxHp;
        UpdateHPbar();
        HPWidthEff();
        e->BuffTriggerSkillEff();
        revived = true;
    }
    if (!revived) return true;
    PlayEffect("kz_huixuelv_yici_effectpkg", Child(HeroTrans.get(), "head/effpos"), eng::Vector3{0, 0, 0},
               2.0f);
    return false;
}

void CHero::SetLastTarget(CardBase* target) {
    if (target == lastTarget) {
        lastTargetNum += 1;
    } else {
        lastTarget = target;
        // Counts repeats, not hits: the first choice of a target gives 0, the second in a row 1,
        // and a switch starts over.
        lastTargetNum = 0;
    }
}

int32_t CHero::GetLastTargetNum(CardBase* target) {
    return target == lastTarget ? lastTargetNum : 0;
}
