/*
 * Runs a small mine that earns coins while its panel is open. Tick accumulates frame time and
 * calls Dig, Dig plays the swing and arms a short countdown, and Tick adds the coin when that
 * countdown ends. A tap enters the same path at Dig, while a finished video fills the count
 * directly. UpdateNum is the one place that caps the count and switches to the collect button, and
 * GetGold moves the count into the saved gold and switches back.
 */
#include "meta/wa_kuang_ui.h"

#include "core/audio_tools.h"
#include "core/timer_manager.h"
#include "engine/time.h"
#include "engine/ui/label.h"
#include "engine/ui/tween.h"
#include "engine/ui/widget.h"
#include "meta/ad_manager.h"
#include "meta/login_ui.h"
#include "save/game_data.h"
#include "ui/motion_widgets.h"
#include "ui/panel_manager.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"

namespace {
using Click = UIHostBase::VoidDelegate;
constexpr int kEffects = 10;
}  // namespace

WaKuangUI::WaKuangUI() : maxNum(1000) {}

void WaKuangUI::Open() {
    AdManager::Instance().SendSceneEnter(AdManager::SceneWaKuang);
    PanelManager::Instance().CreatePanel(EUILogicType::WaKuangUI);
}

void WaKuangUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "B/info/Sprite2/Button"), Click::Bind(this, &WaKuangUI::CloseClick));

    // The buttons are put in the digging state first. The UpdateNum call below may turn them over
    // at once, since currentNum belongs to the singleton and is not reset here.
    uifind::SetActive(uifind::Child(t, "info/b1"), true);
    uifind::SetActive(uifind::Child(t, "info/b2"), true);
    uifind::SetActive(uifind::Child(t, "info/b3"), false);
    numLable = eng::Ref<eng::ui::UILabel>(uifind::Get<eng::ui::UILabel>(t, "info/Label"));
    UpdateNum();

    h->AddClick(uifind::Child(t, "info/b1/Button"), Click::Bind(this, &WaKuangUI::AddNum));
    h->AddClick(uifind::Child(t, "info/b2/Button"), Click::Bind(this, &WaKuangUI::AdClick));
    h->AddClick(uifind::Child(t, "info/b3/Button"), Click::Bind(this, &WaKuangUI::GetGold));

    // The references from an earlier panel are dropped, so ShowEff works on this panel's copies
    // alone.
    efflist.clear();
    eng::GameObject* effRoot = uifind::Child(t, "info/eff");
    eng::GameObject* item = uifind::Child(t, "info/eff/item");
    if (effRoot && item) {
        for (int i = 0; i < kEffects; ++i) {
            eng::GameObject* e = eng::GameObject::Instantiate(*item, effRoot);
            e->SetName("item" + std::to_string(i));
            e->transform()->localScale = eng::Vector3::one();
            e->transform()->localPosition = eng::Vector3::zero();
            efflist.emplace_back(e);
            // The copies wait inactive as a fixed pool. ShowEff wakes them in turn, so no object
            // is created per coin.
            e->SetActive(false);
        }
        item->SetActive(false);
    }
    effIndex = 0;

    auto* ani = uifind::Get<NormallSpriteAni>(t, "info/hero");
    heroani = eng::Ref<NormallSpriteAni>(ani);
    if (ani) {
        ani->SpriteAniTime = 0.2f;
        ani->looptype = 0;
        ani->Init(0, 3);
    }
    currentDigTime = 0;
    // The host drives Tick, so mining advances only while this panel's host is running its action.
    h->UpdateAction = eng::Action::Bind(this, &WaKuangUI::Tick);
    if (ani) ani->looptype2Back = eng::Action::Bind(this, &WaKuangUI::DigBack);

    if (auto* bar = uifind::Child(t, "B/info")) bar->transform()->localPosition = eng::Vector3(0, -300, 0);
}

void WaKuangUI::Tick() {
    // A full mine stops both countdowns, and no swing starts by itself until the coins are
    // collected.
    if (currentNum >= maxNum) return;
    float dt = static_cast<float>(eng::Time::deltaTime());
    currentDigTime += dt;
    if (currentDigTime > kDigInterval) Dig();
    // The countdown already loses this frame's dt when Dig was called just above. With frames of
    // 0.03 s it runs 0.1, 0.07, 0.04, 0.01, -0.02, and the coin lands in the fourth frame. Once it
    // is at or below zero this test keeps it from paying twice.
    if (addnumonetime > 0) {
        addnumonetime -= dt;
        if (addnumonetime <= 0) {
            currentNum += 1;
            UpdateNum();
            ShowEff();
        }
    }
}

void WaKuangUI::Dig() {
    if (auto* ani = heroani.get()) {
        ani->SpriteAniTime = 0.1f;
        ani->looptype = 2;  // once, then DigBack
        ani->Init(24, 28);
    }
    currentDigTime = 0;
    // There is one pending coin at most. A second dig within 0.1 s restarts the wait, so both digs
    // together yield one coin. Resetting currentDigTime also puts the next automatic dig a full
    // interval after a tap.
    addnumonetime = kCoinDelay;
}

void WaKuangUI::AddNum(eng::GameObject*) {
    Dig();
}

// Returns the miner to the idle frames 0 to 3 once the single swing over frames 24 to 28 has
// ended.
void WaKuangUI::DigBack() {
    if (auto* ani = heroani.get()) {
        ani->SpriteAniTime = 0.2f;
        ani->looptype = 0;
        ani->Init(0, 3);
    }
}

void WaKuangUI::ShowEff() {
    if (efflist.empty()) return;
    if (effIndex < 0 || effIndex >= static_cast<int>(efflist.size())) effIndex = 0;
    if (eng::GameObject* e = efflist[effIndex].get()) {
        e->SetActive(true);
        if (auto* tp = e->GetComponent<eng::ui::TweenPosition>()) {
            tp->ResetToBeginning();
            tp->PlayForward();
        }
        if (auto* ta = e->GetComponent<eng::ui::TweenAlpha>()) {
            ta->ResetToBeginning();
            ta->PlayForward();
        }
        // The depth grows with the count, so a newer coin is drawn over older ones still in
        // flight: coin 7 gets depth 1007, coin 8 gets 1008.
        if (auto* w = e->GetComponent<eng::ui::UIWidget>()) w->depth = currentNum + 1000;
        if (auto* l = uifind::Get<eng::ui::UIWidget>(e, "Label")) l->depth = currentNum + 1000;
    }
    // The index runs from 0 to 9 and wraps. The eleventh coin reuses the first effect, restarting
    // its tweens even if they are still playing.
    effIndex = effIndex + 1 > kEffects - 1 ? 0 : effIndex + 1;
    AudioTools::PlaySound("kz_coin_dig_soundpkg", 1.0f, false);
}

void WaKuangUI::UpdateNum() {
    eng::Transform* t = transform.get();
    // The switch goes one way here. Bringing back the digging buttons is left to GetGold.
    if (currentNum >= maxNum) {
        currentNum = maxNum;
        uifind::SetActive(uifind::Child(t, "info/b1"), false);
        uifind::SetActive(uifind::Child(t, "info/b2"), false);
        uifind::SetActive(uifind::Child(t, "info/b3"), true);
    }
    if (auto* l = numLable.get()) l->SetText(std::to_string(currentNum) + "/" + std::to_string(maxNum));
}

void WaKuangUI::AdClick(eng::GameObject*) {
    // The fill happens in ADBack, so nothing changes until the ad manager calls it.
    AdManager::Instance().ShowAd(eng::Action::Bind(this, &WaKuangUI::ADBack), AdManager::SceneWaKuang);
}

void WaKuangUI::ADBack() {
    currentNum = maxNum;
    AudioTools::PlaySound("kz_coin_drop1_soundpkg", 1.0f, false);
    UpdateNum();
}

int WaKuangUI::BurstCount(int n) {
    // The division drops the remainder: 5 coins give 0 icons, 12 give 5 by the special range, and
    // 1000 give 100.
    return (n >= 6 && n <= 29) ? 5 : n / 10;
}

void WaKuangUI::GetGold(eng::GameObject*) {
    if (currentNum == 0) return;
    int n = currentNum;
    eng::Transform* t = transform.get();
    if (t) {
        auto* burst = uifind::Get<UICurrencyCollect>(t, "burst");
        eng::Transform* login = LoginUI::Instance().transform.get();
        eng::GameObject* purse = uifind::Child(login, "TL/jb/jb");  // the coin icon of the gold counter
        if (burst) {
            // Without the purse icon the burst ends where it began, at the panel's own position.
            // The gold is credited either way.
            eng::Vector3 to = purse ? purse->transform()->position() : t->position();
            burst->BoombToCollectCurrency(BurstCount(n), t->position(), to);
        }
    }
    AudioTools::PlaySound("kz_coin_drop1_soundpkg", 1.0f, false);
    auto& data = GameData::Instance();
    data.AddGold(n);
    data.Save();
    uifind::SetActive(uifind::Child(t, "info/b1"), true);
    uifind::SetActive(uifind::Child(t, "info/b2"), true);
    uifind::SetActive(uifind::Child(t, "info/b3"), false);
    // The count must be zero before UpdateNum runs. With a full count still in place it would hide
    // the digging buttons that were just shown.
    currentNum = 0;
    UpdateNum();
    currentDigTime = 0;
    // Cancels a coin still on its way from the last dig, so the new count really starts at 0.
    addnumonetime = 0;
}

void WaKuangUI::CloseClick(eng::GameObject*) {
    if (currentNum == 0) {
        CloseUI();
        return;
    }
    // Leaving with coins collects them first, and the 0.2 s delay gives the burst time to be seen
    // before the panel goes.
    GetGold(nullptr);
    TimerManager::Instance().Schedule(0.2f, TimerTickCallback::Bind(this, &WaKuangUI::OnCloseTimer), true);
}

void WaKuangUI::OnCloseTimer(Timer*) {
    TimerManager::Instance().Dispose(TimerTickCallback::Bind(this, &WaKuangUI::OnCloseTimer));
    CloseUI();
}
