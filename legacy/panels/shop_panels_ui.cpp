/*
 * Turns the player's saved diamonds, bones and gold into other goods, and starts the ads that lead
 * to a box or a hero. Each BindPanel ties the widgets to click handlers, and the handlers compare
 * a balance in GameData with a price before anything is spent. Gold and bone packs also pass
 * through a confirm box, so their payment runs in a callback after the click has returned. For
 * keys, Open stores the id first, and BindPanel turns it into the price index that both buy
 * buttons share.
 */
#include "legacy/panels/shop_panels_ui.h"

#include <string>

#include "config/data_manager.h"
#include "config/tables_gen.h"
#include "core/audio_tools.h"
#include "engine/time.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "legacy/panels/gift_bag_box_ui.h"
#include "legacy/panels/hero_info_ui.h"
#include "legacy/panels/legacy_panel.h"
#include "legacy/panels/legacy_services.h"
#include "save/game_data.h"
#include "ui/get_item_pop_ui.h"
#include "ui/language.h"
#include "ui/message_box_ui.h"
#include "ui/panel_manager.h"
#include "ui/pop_word_ui.h"
#include "ui/top_menu_ui.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"
#include "ui/ui_tools.h"

using eng::GameObject;

namespace {
void Toast(int32_t textId) {
    PopWordUI::Instance().Pop(Language::GetLanguage(textId), 1, 0, 0, 1);
}
// A refusal with the error sound on top of the message. The cooldown notice, BuyBone and
// BuyKeyUI::Buy call Toast alone, so they add no error sound.
void Refuse(int32_t textId) {
    Toast(textId);
    AudioTools::PlaySound(legacy::kErrorSound);
}
// White means the price can be paid, red that it can't. The label shows the balance at the moment
// of the call and is not updated later by itself; a path without a label is skipped.
void Colour(eng::Transform* t, const std::string& path, bool enough) {
    if (auto* l = uifind::Get<eng::ui::UILabel>(t, path))
        l->color = enough ? eng::Color(1, 1, 1, 1) : eng::Color(1, 0, 0, 1);
}
// A pack number read from a cell name, inside the price list.
int32_t Pack(GameObject* go, size_t count) {
    // Entry 0 of the price lists is only a filler, so 0 is rejected along with numbers past the
    // end. With the five entries of usegem, names 1 to 4 pass, while 0 and 5 give -1.
    const int32_t n = legacy::NameIndex(go);
    return n >= 1 && n < static_cast<int32_t>(count) ? n : -1;
}
}  // namespace

// --- the shop ---------------------------------------------------------------------

void BuyUI::Open() {
    // Each opening of the shop reports these three ad scenes as entered, whether or not an ad is
    // watched. They are the same names that are later given to ShowAd.
    for (const char* scene : {"HeroMovie", "Movie1", "Movie2"})
        LegacyServices::Instance().Track("ads_scene_enter", "adsScene", scene);
    PanelManager::Instance().CreatePanel(EUILogicType::BuyUI);
}

void BuyUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    TopMenuUI::Instance().RegisterBack(eng::Action([this] { Close(); }), Language::shangdian);
    h->AddClick(uifind::Child(t, "info/item2/1/Button"),
                UIHostBase::VoidDelegate::Bind(this, &BuyUI::MovieBox1));
    h->AddClick(uifind::Child(t, "info/item2/2/Button"),
                UIHostBase::VoidDelegate::Bind(this, &BuyUI::MovieBox2));
    h->AddClick(uifind::Child(t, "info/item2/3/Button"),
                UIHostBase::VoidDelegate::Bind(this, &BuyUI::HeroBox));
    if (GameObject* info = uifind::Child(t, "info")) info->transform()->localPosition = eng::Vector3();
    // The names 1 to 4 are what BuyGold reads back as the index into usegem and goldnum, so this
    // range must match the entries after 0 in both lists.
    for (int32_t n = 1; n <= 4; ++n)
        h->AddClick(uifind::Child(t, "info/item6/Grid/" + std::to_string(n)),
                    UIHostBase::VoidDelegate::Bind(this, &BuyUI::BuyGold));
    h->AddClick(uifind::Child(t, "info/item4/Button"),
                UIHostBase::VoidDelegate::Bind(this, &BuyUI::MovieHero));
    std::string desc;
    // The text needs both the hero's row and its team skill. If either is missing, desc stays
    // empty and the label is blanked instead of keeping the layout's text.
    if (auto hero = DataManager::Instance().GetHeroData(kHero))
        if (auto skill = DataManager::Instance().GetSkillConfig(hero->Team_skill()))
            desc = skill->Name() + ":\n" + UITools::GetSkillDesc(skill.get(), 0, 1);
    legacy::SetLabel(t, "info/item4/teamskill/desc", desc);
}

void BuyUI::MovieHero(GameObject*) {
    // The hero is given in the callback handed to ShowAd, not by the click itself. The callback
    // captures nothing and reaches all it needs through singletons.
    LegacyServices::Instance().ShowAd("HeroMovie", [] {
        auto& gd = GameData::Instance();
        // Ownership is tested when the callback runs, so a repeated ad neither shows the reward
        // nor adds the hero again. The sound plays in both cases.
        if (!gd.BHaveHero(kHero)) {
            GetItemPopUI::Instance().Open({RewardData{3, kHero, 1}}, eng::Action());
            gd.AddHero(kHero);
        }
        AudioTools::PlaySound("gethero_soundpkg");
    });
}

// The two numbers are separate: box selects the cooldown to read, and boxId is the box that gets
// opened. MovieBox1, for example, reads cooldown 1 and opens box 1001.
void BuyUI::MovieBox(int32_t box, const std::string& scene, int32_t boxId) {
    if (GameData::Instance().GetMovieBoxCDTime(box) > 0) {
        Toast(Language::lengquezhong);
        return;
    }
    // boxId is captured by value because the callback can run after this call has ended.
    LegacyServices::Instance().ShowAd(scene, [boxId] { OpenBoxUI::Instance().Open(boxId, true, false); });
}

void BuyUI::MovieBox1(GameObject*) {
    MovieBox(1, "Movie1", 1001);
}
void BuyUI::MovieBox2(GameObject*) {
    MovieBox(2, "Movie2", 1002);
}

void BuyUI::HeroBox(GameObject*) {
    // This is a test of the balance only: 300 diamonds pass and 299 are refused. No diamonds are
    // taken in this method.
    if (GameData::Instance().GetDiamond() >= kHeroBoxPrice) {
        OpenBoxUI::Instance().Open(1002, false, true);
        legacy::SetActive(transform.get(), "info/item3/guild", false);
        return;
    }
    Refuse(Language::zhanshibuzu);
}

void BuyUI::BuyGold(GameObject* go) {
    const int32_t n = Pack(go, usegem.size());
    if (n < 0) return;
    // The balance is tested before the question is asked, so a player who can't pay gets the
    // refusal and no confirm box. Cell 2, for example, needs 80 diamonds and offers 1500 gold.
    if (GameData::Instance().GetDiamond() < usegem[static_cast<size_t>(n)]) {
        Refuse(Language::zhanshibuzu);
        return;
    }
    // The answer comes later, so the cell is held through a Ref and read again with get() instead
    // of being kept as a raw pointer.
    eng::Ref<GameObject> cell(go);
    MessageBoxUI::Instance().OpenMassageConfim(
        Language::goumai + std::to_string(goldnum[static_cast<size_t>(n)]) +
            Language::GetLanguage(Language::jinbi),
        ActionBoolBack([this, n, cell](bool yes) {
            if (!yes) return;
            buytime = static_cast<float>(eng::Time::time());
            auto& gd = GameData::Instance();
            gd.UseDiamond(usegem[static_cast<size_t>(n)]);
            gd.AddGold(goldnum[static_cast<size_t>(n)]);
            // The last argument grows with the pack: 13 for pack 1 and 22 for pack 4.
            legacy::CoinBurst(uifind::Child(transform.get(), "burst/gold"), cell.get(), "TR/Panel/Button1",
                              n * 3 + 10);
            AudioTools::PlaySound("coin_drop1_soundpkg");
        }));
}

void BuyUI::BuyBone(GameObject* go) {
    // bonenum has four entries, so cells 1 to 3 pass. The price comes from the longer usegem,
    // where the same index is also valid: cell 3 costs 150 diamonds for 5500 bones.
    const int32_t n = Pack(go, bonenum.size());
    if (n < 0) return;
    eng::Ref<GameObject> cell(go);
    MessageBoxUI::Instance().OpenMassageConfim(
        Language::goumai + std::to_string(bonenum[static_cast<size_t>(n)]) +
            Language::GetLanguage(Language::gutou),
        ActionBoolBack([this, n, cell](bool yes) {
            if (!yes) return;
            auto& gd = GameData::Instance();
            // Unlike in BuyGold, the balance is tested after the player has said yes, directly
            // before the diamonds are spent.
            if (gd.GetDiamond() < usegem[static_cast<size_t>(n)]) {
                Toast(Language::zhanshibuzu);
                return;
            }
            buytime = static_cast<float>(eng::Time::time());
            gd.UseDiamond(usegem[static_cast<size_t>(n)]);
            gd.AddBone(bonenum[static_cast<size_t>(n)]);
            legacy::CoinBurst(uifind::Child(transform.get(), "burst/gutou"), cell.get(), "TR/Panel/Button2",
                              n * 3 + 10);
        }));
}

void BuyUI::BuyDiamond(GameObject* go) {
    (void)legacy::NameIndex(go);
}

void BuyUI::ShowHero8(GameObject*) {
    HeroInfoUI::Instance().Open(kHero);
}

void BuyUI::Close() {
    CloseUI();
    // CloseUI runs first, so the transform is tested before it is used again.
    if (transform.get()) legacy::SetActive(transform.get(), "info/item4/m", false);
}

// --- keys for bones ---------------------------------------------------------------

void BuyKeyUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "bg"), UIHostBase::VoidDelegate::Bind(this, &BuyKeyUI::Close));
    h->AddClick(uifind::Child(t, "info/b1"), UIHostBase::VoidDelegate::Bind(this, &BuyKeyUI::Buy1));
    h->AddClick(uifind::Child(t, "info/b2"), UIHostBase::VoidDelegate::Bind(this, &BuyKeyUI::Buy10));
    // Key 1003 gives index 0 and 1005 gives 2. The buttons are already bound by now, so temp must
    // be set even for an unknown key: Buy1 and Buy10 test it again.
    temp = keyid - kFirstKey;
    if (!KnownKey()) return;  // no price for a key outside the three known ones: nothing is offered
    const auto i = static_cast<size_t>(temp);
    const int32_t bones = GameData::Instance().GetBone();
    legacy::SetLabel(t, "info/b1/Label2", std::to_string(key1[i]));
    legacy::SetLabel(t, "info/b2/Label2", std::to_string(key10[i]));
    Colour(t, "info/b1/Label2", bones >= key1[i]);
    Colour(t, "info/b2/Label2", bones >= key10[i]);
    // The number appears twice in the sprite name: key 1003 uses "key11" and key 1005 uses
    // "key33".
    const std::string sprite = "key" + std::to_string(temp + 1) + std::to_string(temp + 1);
    for (const char* p : {"info/Grid/1/Sprite", "info/Grid/2/Sprite"})
        if (auto* s = uifind::Get<eng::ui::UISprite>(t, p)) s->SetSpriteName(sprite);
    if (auto cfg = DataManager::Instance().GetItemConfig(keyid))
        legacy::SetLabel(t, "info/title", cfg->Name());
}

// A balance equal to the price is enough. When the bones fall short the panel stays open, and it
// closes only after the keys have been added.
void BuyKeyUI::Buy(int32_t price, int32_t count) {
    auto& gd = GameData::Instance();
    if (gd.GetBone() < price) {
        Toast(Language::gutoubuzu);
        return;
    }
    gd.UseBone(price);
    gd.AddItem(keyid, count);
    Close(nullptr);
}

void BuyKeyUI::Buy1(GameObject*) {
    if (KnownKey()) Buy(key1[static_cast<size_t>(temp)], 1);
}
void BuyKeyUI::Buy10(GameObject*) {
    if (KnownKey()) Buy(key10[static_cast<size_t>(temp)], 10);
}

void BuyKeyUI::Close(GameObject*) {
    legacy::PlayScale(transform.get(), "info");
    // The panel is removed 0.2 seconds later, which leaves time for the scale animation to be
    // seen.
    legacy::OneShot(0.2f, eng::Action([this] { CloseUI(); }));
}

// --- the attribute reset ----------------------------------------------------------

void ChongZhiUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::ChongZhiUI);
}

void ChongZhiUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "ButtonConfim/Button"),
                UIHostBase::VoidDelegate::Bind(this, &ChongZhiUI::Confim));
    h->AddClick(uifind::Child(t, "ButtonCancle/Button"),
                UIHostBase::VoidDelegate::Bind(this, &ChongZhiUI::Cancle));
    Colour(t, "gold/Label", GameData::Instance().GetGold() >= kPrice);
}

void ChongZhiUI::Confim(GameObject*) {
    auto& gd = GameData::Instance();
    // The price is tested again at the click, because the colour set in BindPanel only informs and
    // doesn't block the button.
    if (gd.GetGold() < kPrice) {
        Refuse(Language::jinbibuzu);
        return;
    }
    gd.UseGold(kPrice);
    CloseUI();
    // The gold is taken and this panel closed before the hero panel is told to go on with the
    // reset.
    HeroInfoUI::Instance().ChongZhiBack();
}

void ChongZhiUI::Cancle(GameObject*) {
    CloseUI();
}
