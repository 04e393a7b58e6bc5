/*
 * Lets the player page through heroes, unlock or choose one, train its attributes and assign its
 * talents. CHeroID names the hero on screen; UpdateHero derives the configuration, the saved
 * record and the ownership flag from it, and the other views draw from those. Training and talent
 * edits change the saved record directly and set bchange, which makes closing the panel save.
 * Video rewards arrive through callbacks and use a separately remembered hero id, since the player
 * may have paged on. Choosing and closing both finish in a timer behind a screen effect.
 */
#include "meta/herokz_ui.h"

#include <algorithm>
#include <string>

#include "config/data_manager.h"
#include "core/audio_tools.h"
#include "core/global_function.h"
#include "core/timer_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/grid.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween.h"
#include "meta/ad_manager.h"
#include "meta/login_ui.h"
#include "meta/skill_card_view.h"
#include "save/game_data.h"
#include "save/hero_data.h"
#include "ui/change_day_effect_ui.h"
#include "ui/language.h"
#include "ui/message_box_ui.h"
#include "ui/panel_manager.h"
#include "ui/pop_word_ui.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_tools.h"

using eng::GameObject;
using eng::Vector3;
using Click = UIHostBase::VoidDelegate;

namespace {

constexpr const char* kClickSound = "ui_dianji_soundpkg";
// Shared by choosing and closing: the effect is opened with the first value, and the panel is
// removed after the second, shorter one.
constexpr float kBackFade = 0.9f;
constexpr float kBackDelay = 0.4f;

void SetText(GameObject* go, const std::string& text) {
    if (auto* l = go ? go->GetComponent<eng::ui::UILabel>() : nullptr) l->SetText(text);
}

// Turns an object's name into the index or id stored in it. A missing object, a name without a
// leading number or a number too large for int gives -1, which no row, attribute or slot uses.
int NameNumber(const GameObject* go) {
    if (!go) return -1;
    try {
        return std::stoi(go->name());
    } catch (...) {
        return -1;
    }
}

void Toast(const std::string& text) {
    PopWordUI::Instance().Pop(text);
}

std::string NotEnoughGold() {
    return Language::GetLanguage(Language::jinbibuzu);
}

bool Contains(const std::vector<int32_t>& list, int32_t id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

template <class T>
void Replay(T* tween) {
    if (!tween) return;
    tween->ResetToBeginning();
    tween->PlayForward();
}

}  // namespace

GameObject* HerokzUI::Find(const std::string& path) const {
    return uifind::Child(transform.get(), path);
}

void HerokzUI::Open() {
    auto& ads = *AdManager::instance();
    ads.SendSceneEnter(AdManager::SceneTrain);
    ads.SendSceneEnter(AdManager::SceneHerokzChoice);
    // The panel opens on the hero currently in use. UpdateHero works from this id, so it is set
    // before the panel is created.
    CHeroID = GameData::Instance().CurrentHeroID;
    PanelManager::Instance().CreatePanel(EUILogicType::HerokzUI);
}

void HerokzUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    // Cleared on each binding, so OnCloseTimer saves for changes made since this opening.
    bchange = false;
    h->AddClick(Find("info/btn/back"), Click::Bind(this, &HerokzUI::Close));
    h->AddClick(Find("info/btn/chose"), Click::Bind(this, &HerokzUI::ChoiceClick));
    h->AddClick(Find("info/lr/1"), Click::Bind(this, &HerokzUI::Left));
    h->AddClick(Find("info/lr/2"), Click::Bind(this, &HerokzUI::Right));
    for (int i = 0; i <= 5; ++i)
        h->AddClick(Find("info/att/" + std::to_string(i)), Click::Bind(this, &HerokzUI::AttClick));
    h->AddClick(Find("info/atttrain"), Click::Bind(this, &HerokzUI::TrainClick));
    h->AddClick(Find("info/train/back"), Click::Bind(this, &HerokzUI::HideTrain));
    // Rows 0 to 4 train one attribute each for gold. Row 5 is the video row, and TrainItemClick
    // tells them apart by the row's name.
    for (int i = 0; i <= 5; ++i)
        h->AddClick(Find("info/train/Grid/" + std::to_string(i) + "/Button"),
                    Click::Bind(this, &HerokzUI::TrainItemClick));
    for (int i = 0; i < kTalentSlots; ++i)
        h->AddClick(Find("info/tianfu/Grid/" + std::to_string(i)),
                    Click::Bind(this, &HerokzUI::TianfuItemClick));
    h->AddClick(Find("setf/back"), Click::Bind(this, &HerokzUI::CloseTfse));
    h->AddClick(Find("info/tianfu/add"), Click::Bind(this, &HerokzUI::TianfuAddClick));
    uifind::SetActive(Find("setf"), false);
    uifind::SetActive(Find("info/atttip"), false);
    UpdateHero();
    GameData::Instance().SortTuJianSkill();
    // The upper end of the id range that Left and Right wrap around.
    maxheroid = GameData::AllHeroNum;
}

// --- showing a hero ---------------------------------------------------------------

void HerokzUI::UpdateHero() {
    auto& data = GameData::Instance();
    // These three members are refreshed together, because later code combines them: mixing one
    // hero's configuration with another's record would show wrong values. They are set even when
    // the method returns early below.
    cheroConfig = DataManager::Instance().GetHeroData(CHeroID);
    heroData = data.GetHeroData(CHeroID);
    bhave = data.BHaveHero(CHeroID);
    if (!host || !cheroConfig) return;
    const HeroConfig& hero = *cheroConfig;
    SetText(Find("info/name"), hero.Name() + ":" + hero.Name2());
    SetText(Find("info/desc"), hero.Desc());
    GameObject* texture = Find("info/Texture");
    host->SetUITexture(texture, hero.Model());
    auto* tex = texture ? texture->GetComponent<eng::ui::UITexture>() : nullptr;

    // One set of controls serves all heroes, so each branch sets visibility, colour and text in
    // full. Something left out here would carry over from the hero shown before.
    if (bhave && heroData) {
        uifind::SetActive(Find("info/btn/chose"), true);
        uifind::SetActive(Find("info/atttrain"), true);
        SetText(Find("info/score"), "[03B400]" + Language::GetLanguage(Language::zuigaodefen) + ":" +
                                        std::to_string(heroData->Score));
        TianfuInit();
        if (tex) tex->color = eng::Color(1, 1, 1, 1);
        uifind::SetActive(Find("info/Texture/lock"), false);
        uifind::SetActive(Find("info/btn/chose/ad"), false);
        uifind::SetActive(Find("info/btn/chose/jb"), false);
        SetText(Find("info/btn/chose/Label"), "选择");
    } else {
        uifind::SetActive(Find("info/btn/chose"), false);
        uifind::SetActive(Find("info/atttrain"), false);
        uifind::SetActive(Find("info/train"), false);
        uifind::SetActive(Find("info/tianfu"), false);
        SetText(Find("info/score"), "[B7B7B7]" + hero.Open_des());
        // A black tint reduces the picture to a silhouette for a hero not yet owned; the owned
        // branch puts white back.
        if (tex) tex->color = eng::Color(0, 0, 0, 1);
        uifind::SetActive(Find("info/Texture/lock"), true);
        uifind::SetActive(Find("info/btn/chose/ad"), false);
        uifind::SetActive(Find("info/btn/chose/jb"), false);
        // The choose button was hidden above and comes back when this type offers a way to unlock:
        // 1002 for gold, 1000 and 1001 for watching videos. Other types keep it hidden and leave
        // the description as the only hint.
        const int32_t type = hero.Open_type();
        if (type == 1002) {
            uifind::SetActive(Find("info/btn/chose/jb"), true);
            uifind::SetActive(Find("info/btn/chose"), true);
            SetText(Find("info/btn/chose/Label"), "解锁");
        } else if (type == 1000 || type == 1001) {
            uifind::SetActive(Find("info/btn/chose/ad"), true);
            // The two video types count separately. With 2 videos watched and a required value of
            // 5 the label reads "2/5".
            const int32_t count = type == 1000 ? data.HeroAdNum : data.HeroAdNum2;
            SetText(Find("info/btn/chose/ad/Label"),
                    std::to_string(count) + "/" + std::to_string(hero.Open_value()));
            uifind::SetActive(Find("info/btn/chose"), true);
            SetText(Find("info/btn/chose/Label"), "观看");
        } else {
            uifind::SetActive(Find("info/train"), false);
            uifind::SetActive(Find("info/btn"), true);
            UpdateAtt();
            return;
        }
    }
    uifind::SetActive(Find("info/train"), false);
    uifind::SetActive(Find("info/btn"), true);
    UpdateAtt();
}

void HerokzUI::UpdateAtt() {
    // An owned hero's value is the base plus level times step: base 10, level 3 and step 2 show
    // 16. A hero not owned shows the base alone. The loop takes six entries from each array it
    // reads, one more than the five rows that can be trained.
    if (!cheroConfig) return;
    for (int i = 0; i <= 5; ++i) {
        int32_t value = cheroConfig->Att_value()[static_cast<size_t>(i)];
        if (bhave && heroData)
            value += heroData->TrainData[static_cast<size_t>(i)] * trainNum[static_cast<size_t>(i)];
        SetText(Find("info/att/" + std::to_string(i) + "/Label"), std::to_string(value));
    }
}

void HerokzUI::AttClick(GameObject* go) {
    // The index comes from the control's name, so the names have to follow the order of the tip
    // texts; one out of range is ignored.
    const int i = NameNumber(go);
    if (i < 0 || i >= static_cast<int>(Language::atttip.size())) return;
    SetText(Find("info/atttip/Label"), Language::atttip[static_cast<size_t>(i)]);
    GameObject* tip = Find("info/atttip");
    uifind::SetActive(tip, true);
    if (tip) Replay(tip->GetComponent<eng::ui::TweenAlpha>());
}

void HerokzUI::Right(GameObject*) {
    // Ids run from 1 to maxheroid and wrap: with 7 heroes, 7 is followed by 1, and Left goes from
    // 1 back to 7.
    CHeroID = CHeroID + 1 > maxheroid ? 1 : CHeroID + 1;
    if (GameObject* bg = Find("mask/bg")) Replay(bg->GetComponent<eng::ui::TweenAlpha>());
    UpdateHero();
}

void HerokzUI::Left(GameObject*) {
    CHeroID = CHeroID - 1 < 1 ? maxheroid : CHeroID - 1;
    if (GameObject* bg = Find("mask/bg")) Replay(bg->GetComponent<eng::ui::TweenAlpha>());
    UpdateHero();
}

// --- choosing and unlocking ---------------------------------------------------------

void HerokzUI::ChoiceClick(GameObject*) {
    auto& data = GameData::Instance();
    // A saved battle in progress blocks unlocking as well as switching, because this test comes
    // before both.
    if (data.isSaveBattleManual) {
        Toast("挑战中无法更换");
        return;
    }
    // An owned hero is chosen at once, and the rest waits for the timer. The cases below therefore
    // deal with heroes still locked.
    if (data.BHaveHero(CHeroID)) {
        data.CurrentHeroID = CHeroID;
        ChangeDayEffectUI::Instance().Open(kBackFade);
        TimerManager::Instance().Schedule(kBackDelay, TimerTickCallback::Bind(this, &HerokzUI::OnChoiceTimer),
                                          true);
        return;
    }
    if (CHeroID == kGoldHeroId) {
        // The balance is tested before anything changes; then payment, the new hero and the save
        // follow in one go. Buying does not select the hero: the redraw turns the button into the
        // choose button for a second tap.
        if (data.GetGold() < kGoldHeroPrice) {
            Toast(NotEnoughGold());
            return;
        }
        data.UseGold(kGoldHeroPrice);
        if (cheroConfig) Toast("获得新英雄：" + cheroConfig->Name());
        data.AddHero(kGoldHeroId);
        data.Save();
        UpdateHero();
        return;
    }
    // Remembered before the video starts, because the reward callback may run after CHeroID has
    // moved on.
    adHeroID_ = CHeroID;
    AdManager::instance()->ShowAd(eng::Action::Bind(this, &HerokzUI::ShowAdBack),
                                  AdManager::SceneHerokzChoice);
}

void HerokzUI::OnChoiceTimer(Timer*) {
    TimerManager::Instance().Dispose(TimerTickCallback::Bind(this, &HerokzUI::OnChoiceTimer));
    // The login screen's model is updated before this panel closes and uncovers it.
    LoginUI::Instance().UpdateHeroModel();
    GameData::Instance().Save();
    CloseUI();
}

void HerokzUI::ShowAdBack() {
    // The reward goes to the hero the video was asked for, even when the
    // player paged on while it played.
    const int32_t id = adHeroID_ > 0 ? adHeroID_ : CHeroID;
    auto& data = GameData::Instance();
    int32_t count = 0;
    // Each video hero has its own counter, matching the ones UpdateHero displays. With a required
    // value of 3, the first two videos just raise the count and the third adds the hero. The
    // ownership test prevents adding it twice when further videos finish later.
    if (id == 7)
        count = ++data.HeroAdNum2;
    else if (id == 6)
        count = ++data.HeroAdNum;
    auto hero = DataManager::Instance().GetHeroData(id);
    if (hero && count >= hero->Open_value() && !data.BHaveHero(id)) {
        Toast("获得新英雄：" + hero->Name());
        data.AddHero(id);
    }
    // Saved even when no hero was won, so a partial count is kept. The redraw is for the hero on
    // screen, which may be another one.
    data.Save();
    UpdateHero();
}

// --- training -------------------------------------------------------------------

int32_t HerokzUI::TrainPrice(int row) const {
    // The price rises evenly with the level already reached: the first step costs 200, and with an
    // addnum of 100 the step from level 3 costs 500. Without a saved record the level counts as 0.
    const int32_t level = heroData ? heroData->TrainData[static_cast<size_t>(row)] : 0;
    return level * addnum + 200;
}

bool HerokzUI::AllTrained() const {
    // Without a saved record nothing counts as complete, which leaves the video button enabled.
    // The video row itself has no level and is not checked.
    if (!heroData) return false;
    for (size_t i = 0; i < 5; ++i)
        if (heroData->TrainData[i] < trainTimes[i]) return false;
    return true;
}

void HerokzUI::RefreshTrainRow(int row, bool attLabel, bool punch) {
    // Redraws one training row from the saved level, so it must be called after the level changes.
    // With step 2, level 3 and a maximum of 20 the text reads "6/20". The button disappears once
    // the level reaches the row's limit.
    if (!heroData || !cheroConfig) return;
    const auto r = static_cast<size_t>(row);
    const std::string base = "info/train/Grid/" + std::to_string(row);
    const int32_t level = heroData->TrainData[r];
    SetText(Find(base + "/num"), std::to_string(trainNum[r] * level) + "/" + std::to_string(trainMax[r]));
    uifind::SetActive(Find(base + "/Button"), level < trainTimes[r]);
    SetText(Find(base + "/Button/Label"), std::to_string(TrainPrice(row)));
    // Opening the training view leaves the attribute values alone, as levels have not changed;
    // training passes true to renew them as well.
    if (!attLabel) return;
    GameObject* label = Find("info/att/" + std::to_string(row) + "/Label");
    SetText(label, std::to_string(cheroConfig->Att_value()[r] + level * trainNum[r]));
    if (punch && label) {
        // The tween is added on first use and reused afterwards. It grows the label from normal
        // size to 1.5 times to point out the raised value.
        auto* scale = label->GetOrAddComponent<eng::ui::TweenScale>();
        scale->from = Vector3(1, 1, 1);
        scale->to = Vector3(1.5f, 1.5f, 1.5f);
        Replay(scale);
    }
}

void HerokzUI::TrainClick(GameObject*) {
    // Looked up again for the hero on screen; a hero without a record cannot be trained.
    heroData = GameData::Instance().GetHeroData(CHeroID);
    if (!heroData) return;
    if (GameData::Instance().isSaveBattleManual) {
        Toast("挑战中无法训练");
        return;
    }
    GameObject* train = Find("info/train");
    uifind::SetActive(train, true);
    // The main buttons are hidden while the training view is up, and HideTrain brings them back.
    uifind::SetActive(Find("info/btn"), false);
    if (auto* slide = train ? train->GetComponent<eng::ui::TweenPosition>() : nullptr) {
        slide->from = Vector3(0, -700, 0);
        slide->to = Vector3(0, 0, 0);
        Replay(slide);
    }
    for (int i = 0; i <= 4; ++i) RefreshTrainRow(i, false, false);
    SetTrainAdButtonInactive(AllTrained());
}

void HerokzUI::SetTrainAdButtonInactive(bool limit) {
    GameObject* button = Find("info/train/Grid/5/Button");
    // At the limit the button stays visible but disabled, with its text giving the reason.
    if (auto* b = button ? button->GetComponent<eng::ui::UIButton>() : nullptr) b->SetIsEnabled(!limit);
    SetText(Find("info/train/Grid/5/Button/Label"), limit ? "已达上限" : "观看视频");
}

void HerokzUI::HideTrain(GameObject*) {
    uifind::SetActive(Find("info/btn"), true);
    GameObject* train = Find("info/train");
    if (auto* slide = train ? train->GetComponent<eng::ui::TweenPosition>() : nullptr) {
        // The view slides out below the screen and is not deactivated here; UpdateHero hides it at
        // the next redraw of a hero.
        slide->from = Vector3(0, 0, 0);
        slide->to = Vector3(0, -1000, 0);
        Replay(slide);
    }
}

void HerokzUI::TrainItemClick(GameObject* go) {
    // The click arrives from the button inside the row, so the row number is in the parent's name.
    GameObject* parent = go && go->transform()->parent() ? go->transform()->parent()->gameObject() : nullptr;
    const int row = NameNumber(parent);
    if (row == 5) {
        // As with unlocking, the id is fixed before the video so that the reward reaches the hero
        // it was watched for.
        adHeroID_ = CHeroID;
        AdManager::instance()->ShowAd(eng::Action::Bind(this, &HerokzUI::TrainADBack), AdManager::SceneTrain);
        return;
    }
    if (row < 0 || row > 4) return;
    auto& data = GameData::Instance();
    heroData = data.GetHeroData(CHeroID);
    if (!heroData) return;
    const auto r = static_cast<size_t>(row);
    if (heroData->TrainData[r] >= trainTimes[r]) return;  // the row is complete
    // Taken before the level goes up: the player pays the price the button showed. RefreshTrainRow
    // then writes the price of the next step.
    const int32_t price = TrainPrice(row);
    if (data.GetGold() < price) {
        Toast(NotEnoughGold());
        return;
    }
    bchange = true;
    data.UseGold(price);
    heroData->TrainData[r] += 1;
    RefreshTrainRow(row, true, true);
    data.Save();
}

void HerokzUI::TrainADBack() {
    auto& data = GameData::Instance();
    // Rewards the hero remembered when the video was requested, falling back to the one on screen
    // if none was stored.
    const int32_t id = adHeroID_ > 0 ? adHeroID_ : CHeroID;
    HeroData* trained = data.GetHeroData(id);
    if (!trained) return;
    bchange = true;
    // One video raises all five attributes by a level. The minimum holds each at its limit: with a
    // limit of 10, level 9 becomes 10 and level 10 stays there.
    for (size_t i = 0; i < 5; ++i) trained->TrainData[i] = std::min(trained->TrainData[i] + 1, trainTimes[i]);
    data.Save();
    // The reward is already saved at this point. With another hero on screen the rows must not be
    // redrawn, since they show that hero's levels.
    if (id != CHeroID) return;
    heroData = trained;
    for (int i = 0; i <= 4; ++i) RefreshTrainRow(i, true, false);
    SetTrainAdButtonInactive(AllTrained());
}

// --- talents --------------------------------------------------------------------

void HerokzUI::SetTalentAddShown(bool shown) {
    uifind::SetActive(Find("info/tianfu/add"), shown);
}

void HerokzUI::TianfuInit() {
    // Draws the talent slots in three groups: filled ones first, then a single empty slot as an
    // invitation to add, then hidden ones. With 2 talents, slots 0 and 1 are filled, slot 2 is
    // empty and the rest are hidden. When the list fills all slots there is no empty one.
    heroData = GameData::Instance().GetHeroData(CHeroID);
    if (!heroData) return;
    uifind::SetActive(Find("info/tianfu"), true);
    const auto& list = heroData->SkillList;
    const int n = static_cast<int>(list.size());
    int32_t used = 0;
    auto& dm = DataManager::Instance();
    for (int i = 0; i < kTalentSlots; ++i) {
        GameObject* slot = Find("info/tianfu/Grid/" + std::to_string(i));
        if (!slot) continue;
        auto* frame = slot->GetComponent<eng::ui::UISprite>();
        if (i < n) {
            auto skill = dm.GetSkillConfig(list[static_cast<size_t>(i)]);
            slot->SetActive(true);
            // An id without a configuration keeps its slot but counts as quality 0, so it uses no
            // points and gets the plain frame.
            const int32_t quality = skill ? skill->Quality() : 0;
            used += quality;
            if (frame) frame->SetSpriteName("q" + std::to_string(quality));
            GameObject* icon = uifind::Child(slot, "Sprite");
            uifind::SetActive(icon, true);
            if (auto* s = icon ? icon->GetComponent<eng::ui::UISprite>() : nullptr)
                s->SetSpriteName(skill ? skill->Icon() : "");
            uifind::SetActive(uifind::Child(slot, "Label"), false);
            GameObject* name = uifind::Child(slot, "name");
            uifind::SetActive(name, true);
            UITools::SetSkillName(name, skill.get());
        } else if (i == n) {
            slot->SetActive(true);
            if (frame) frame->SetSpriteName("q0");
            uifind::SetActive(uifind::Child(slot, "Sprite"), false);
            uifind::SetActive(uifind::Child(slot, "Label"), true);
            uifind::SetActive(uifind::Child(slot, "name"), false);
        } else {
            slot->SetActive(false);
        }
    }
    if (auto* grid = uifind::Get<eng::ui::UIGrid>(transform.get(), "info/tianfu/Grid")) grid->Reposition();
    // Clamps a stored total above the cap and hides the add control, so no more points can be
    // requested at the limit.
    if (heroData->TFPoint > kMaxTalentPoints - 1) {
        heroData->TFPoint = kMaxTalentPoints;
        SetTalentAddShown(false);
    } else {
        SetTalentAddShown(true);
    }
    // Spent points against owned points: talents of quality 2 and 3 with 6 points read "5/6".
    SetText(Find("info/tianfu/name"),
            Language::tianfudian + "：" + std::to_string(used) + "/" + std::to_string(heroData->TFPoint));
}

void HerokzUI::TianfuAddClick(GameObject*) {
    // Nothing is charged here; the purchase takes place in TianfuAddAnswer once the player agrees.
    MessageBoxUI::Instance().OpenMassageConfim(Language::tianfuaddtip,
                                               ActionBoolBack::Bind(this, &HerokzUI::TianfuAddAnswer));
}

void HerokzUI::TianfuAddAnswer(bool yes) {
    if (!yes) return;
    auto& data = GameData::Instance();
    // The record and the balance are checked at the time of the answer, because they may have
    // changed while the question was open.
    heroData = data.GetHeroData(CHeroID);
    if (!heroData) return;
    // The add control is hidden at the cap; never charge for a point that
    // could not be given.
    if (heroData->TFPoint >= kMaxTalentPoints) return;
    if (data.GetGold() < kTalentPointPrice) {
        Toast(NotEnoughGold());
        return;
    }
    data.UseGold(kTalentPointPrice);
    heroData->TFPoint += 1;
    data.Save();
    TianfuInit();
    bchange = true;
    if (heroData->TFPoint >= kMaxTalentPoints) {
        heroData->TFPoint = kMaxTalentPoints;
        SetTalentAddShown(false);
    } else {
        SetTalentAddShown(true);
    }
}

void HerokzUI::TianfuItemClick(GameObject*) {
    // Talents are fixed during a saved battle. Otherwise a tap on any slot opens the same picker,
    // so the slot's number is not needed.
    if (GameData::Instance().isSaveBattleManual) {
        Toast("挑战中无法更改。");
        return;
    }
    AudioTools::PlaySound(kClickSound, 1.0f, false);
    ShowTianfuSe();
}

void HerokzUI::ShowTianfuSe() {
    auto& data = GameData::Instance();
    heroData = data.GetHeroData(CHeroID);
    if (!heroData || !host) return;
    uifind::SetActive(Find("setf"), true);
    // Set on opening, before anything is picked: SeTfItemClick does not save, so this flag is what
    // makes closing the panel store the new list.
    bchange = true;
    GameObject* grid = Find("setf/SV/Grid");
    GameObject* tmpl = Find("setf/item");
    if (!grid || !tmpl) return;
    // Old cards are removed first, or reopening the picker would add a second set.
    GlobalFunction::ClearChild(grid->transform());
    // Clones take over the template's active state, so it is switched on for the copying and off
    // again afterwards.
    tmpl->SetActive(true);
    // Restarted at zero because the helper below adds the quality of each chosen card.
    // SeTfItemClick then keeps the sum up to date without walking the list again.
    tianfuPoint = 0;
    auto& dm = DataManager::Instance();
    auto add = [&](int32_t id, bool chosen) {
        auto skill = dm.GetSkillConfig(id);
        GameObject* card = GameObject::Instantiate(*tmpl, grid);
        card->transform()->localScale = Vector3(1, 1, 1);
        // The card's name holds the skill id, which SeTfItemClick reads back on a tap.
        card->SetName(std::to_string(id));
        skillcard::Fill(card, skill.get());
        uifind::SetActive(uifind::Child(card, "btn/se"), chosen);
        if (chosen && skill) tianfuPoint += skill->Quality();
        host->AddClick(uifind::Child(card, "btn"), Click::Bind(this, &HerokzUI::SeTfItemClick));
    };
    // Chosen talents come first, then the remaining collected skills. Leaving out those already
    // chosen keeps a skill from appearing twice, once marked and once not.
    for (int32_t id : heroData->SkillList)
        if (id != 0) add(id, true);
    for (int32_t id : data.TuJianSkillIDList)
        if (!Contains(heroData->SkillList, id)) add(id, false);
    tmpl->SetActive(false);
    if (auto* g = grid->GetComponent<eng::ui::UIGrid>()) g->Reposition();
    SetText(Find("setf/num"), Language::tianfudian + "：" + std::to_string(tianfuPoint) + "/" +
                                  std::to_string(heroData->TFPoint));
}

void HerokzUI::SeTfItemClick(GameObject* go) {
    // The tapped object is the card's button, so the id is read from its parent, while the "se"
    // mark is found below the button itself.
    GameObject* card = go && go->transform()->parent() ? go->transform()->parent()->gameObject() : nullptr;
    const int32_t id = NameNumber(card);
    auto skill = DataManager::Instance().GetSkillConfig(id);
    heroData = GameData::Instance().GetHeroData(CHeroID);
    if (!skill || !heroData) return;
    // A reference into the saved record: adding and removing below takes effect at once, with no
    // separate confirm step.
    auto& list = heroData->SkillList;
    auto it = std::find(list.begin(), list.end(), id);
    // A second tap removes the talent and frees its points, so removal needs no check.
    if (it != list.end()) {
        list.erase(it);
        tianfuPoint -= skill->Quality();
        uifind::SetActive(uifind::Child(go, "se"), false);
    } else {
        // The new total may equal the points owned but not exceed them. With 6 points and 5 spent,
        // a quality 1 talent fits, while quality 2 would need 7 and is refused with the list
        // unchanged.
        if (heroData->TFPoint < tianfuPoint + skill->Quality()) {
            Toast("天赋点不足");
            return;
        }
        list.push_back(id);
        tianfuPoint += skill->Quality();
        uifind::SetActive(uifind::Child(go, "se"), true);
    }
    SetText(Find("setf/num"), Language::tianfudian + "：" + std::to_string(tianfuPoint) + "/" +
                                  std::to_string(heroData->TFPoint));
}

void HerokzUI::CloseTfse(GameObject*) {
    bchange = true;
    uifind::SetActive(Find("setf"), false);
    // The slots behind the picker still show the old choice until they are redrawn from the edited
    // list.
    TianfuInit();
}

// --- closing --------------------------------------------------------------------

void HerokzUI::Close(GameObject*) {
    ChangeDayEffectUI::Instance().Open(kBackFade);
    TimerManager::Instance().Schedule(kBackDelay, TimerTickCallback::Bind(this, &HerokzUI::OnCloseTimer),
                                      true);
}

void HerokzUI::OnCloseTimer(Timer*) {
    TimerManager::Instance().Dispose(TimerTickCallback::Bind(this, &HerokzUI::OnCloseTimer));
    // Picks up edits that were not saved when made, such as talent choices, and skips the write
    // when the player just looked around.
    if (bchange) GameData::Instance().Save();
    CloseUI();
}
