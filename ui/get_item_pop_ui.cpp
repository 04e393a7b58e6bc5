/*
 * Shows won rewards and calls the caller back once the pop-up is gone. Open stores the rewards and
 * the follow-up before it asks for the panel, because BindPanel reads the rewards while building
 * the content. The confetti and the hero model arrive through load callbacks. A background tap
 * leads to Close, which starts a shrink and a timer, and OnCloseTimer then closes the panel and
 * runs the follow-up.
 */
#include "ui/get_item_pop_ui.h"

#include "config/data_manager.h"
#include "core/resource_manager.h"
#include "core/timer_manager.h"
#include "engine/resources.h"
#include "engine/ui/grid.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween.h"
#include "ui/panel_manager.h"
#include "ui/render_state.h"
#include "ui/ui_assets.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_tools.h"

using eng::GameObject;
using eng::Vector3;

namespace {
constexpr const char* kConfetti = "ConfettiBlastRainbow_effectpkg";
}

void GetItemPopUI::Open(std::vector<::RewardData> rewards, eng::Action back) {
    RewardData = std::move(rewards);
    backAction = std::move(back);
    PanelManager::Instance().CreatePanel(EUILogicType::GetItemPopUI);
}

void GetItemPopUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    h->AddClick(uifind::Child(transform.get(), "bg"),
                UIHostBase::VoidDelegate::Bind(this, &GetItemPopUI::Close));
    // Not recorded by the host: closing the panel does not release the burst.
    ResourceManager::Instance().CreateResource(kConfetti, [](int32_t, const std::any&) {
        auto tmpl = uiassets::AsTemplate(ResourceManager::Instance().GetResource(kConfetti));
        if (!tmpl) return;
        // The burst hangs from the panel manager's parent layer, not from this panel, so it plays
        // out its three seconds even when the pop-up is closed sooner.
        eng::Transform* layer = PanelManager::Instance().GetParent();
        GameObject* fx = GameObject::Instantiate(*tmpl, layer ? layer->gameObject() : nullptr);
        fx->transform()->localScale = Vector3(200, 200, 200);
        fx->transform()->localPosition = Vector3(0, 100, 0);
        GameObject::Destroy(fx, 3.0);
    });
    BuildContent(h);
}

void GetItemPopUI::BuildContent(UIHostBase* h) {
    eng::Transform* t = transform.get();
    GameObject* itemTemplate = uifind::Child(t, "info/item");
    GameObject* heroView = uifind::Child(t, "info/hero");
    for (const auto& reward : RewardData) {
        // The first hero in the list decides the whole view. Rewards of types 2, 3 and 2 show just
        // the hero, and neither item gets a slot.
        if (reward.type != 3) continue;
        auto hero = DataManager::Instance().GetHeroData(reward.id);
        uifind::SetActive(heroView, true);
        if (hero) {
            if (auto* l = uifind::Get<eng::ui::UILabel>(t, "info/hero/Label")) l->SetText(hero->Name());
            std::string model = hero->Model();
            eng::Ref<GameObject> mount(uifind::Child(t, "info/hero/model"));
            // These references are tested again inside the callback, since the panel or the
            // model's mount may be gone by the time the load finishes.
            eng::Ref<UIHostBase> self(h);
            ResourceManager::Instance().CreateResource(model, [self, mount, model](int32_t, const std::any&) {
                GameObject* m = mount.get();
                if (!self || !m) return;
                auto asset = ResourceManager::Instance().GetResource(model);
                auto tmpl = uiassets::AsTemplate(asset);
                if (!tmpl) {
                    // A hero drawn as a picture rather than a model shows as one.
                    auto picture = uiassets::AsTexture(asset);
                    if (!picture) return;
                    GameObject* go = GameObject::Create("hero", m);
                    auto* tex = go->AddComponent<eng::ui::UITexture>();
                    tex->SetMainTexture(picture);
                    tex->MakePixelPerfect();
                    tex->depth = 4;
                    return;
                }
                GameObject* go = GameObject::Instantiate(*tmpl, m);
                go->transform()->localScale = Vector3::one();
                go->transform()->localPosition = Vector3::zero();
                go->SetName("hero");
                if (GameObject* unit = uifind::Child(go, "UnitRoot"))
                    unit->GetOrAddComponent<render::SortingGroup>()->sortingOrder = 11;
            });
        }
        uifind::SetActive(itemTemplate, false);
        return;  // a hero shows alone
    }
    uifind::SetActive(heroView, false);
    GameObject* grid = uifind::Child(t, "info/Grid");
    if (itemTemplate && grid) {
        // The template is switched on while it is being copied so that the slots start out active.
        // It is hidden again after the loop, because it is not a slot itself.
        itemTemplate->SetActive(true);
        for (const auto& reward : RewardData) {
            GameObject* slot = GameObject::Instantiate(*itemTemplate, grid);
            slot->transform()->localScale = Vector3::one();
            if (reward.type != 2) continue;  // other kinds keep the template's look
            auto item = DataManager::Instance().GetItemConfig(reward.id);
            UITools::SetItem(item.get(), uifind::Child(slot, "Label"), uifind::Child(slot, "icon"),
                             uifind::Child(slot, "quality"), slot);
            if (auto* num = uifind::Get<eng::ui::UILabel>(slot, "num"))
                num->SetText("x" + std::to_string(reward.num));
            uifind::SetActive(uifind::Child(slot, "suipian"), item && item->Type() == 9);
        }
    }
    uifind::SetActive(itemTemplate, false);
    // The grid is laid out once, after the last slot has been added; slots added later would need
    // another Reposition.
    if (grid)
        if (auto* g = grid->GetComponent<eng::ui::UIGrid>()) g->Reposition();
}

void GetItemPopUI::Close(GameObject*) {
    eng::Transform* t = transform.get();
    // Hiding the tap target first keeps a second tap during the 0.2 s wait from starting another
    // shrink and timer.
    uifind::SetActive(uifind::Child(t, "bg"), false);
    if (GameObject* info = uifind::Child(t, "info")) {
        auto* shrink = info->GetOrAddComponent<eng::ui::TweenScale>();
        shrink->from = Vector3::one();
        shrink->to = Vector3::zero();
        shrink->ResetToBeginning();
        shrink->PlayForward();
    }
    TimerManager::Instance().Schedule(kCloseTime, TimerTickCallback::Bind(this, &GetItemPopUI::OnCloseTimer),
                                      true);
}

void GetItemPopUI::OnCloseTimer(Timer*) {
    TimerManager::Instance().Dispose(TimerTickCallback::Bind(this, &GetItemPopUI::OnCloseTimer));
    // The panel closes before the follow-up runs, so a follow-up that opens this pop-up again does
    // not have its new panel closed here.
    CloseUI();
    if (backAction) {
        // The call goes through a copy because the follow-up may call Open, which overwrites
        // backAction while it is still running.
        eng::Action back = backAction;
        back();
    }
}
