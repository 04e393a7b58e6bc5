/*
 * Shows short texts by cloning a hidden template that comes with a tip panel. Open requests the
 * panel, BindPanel finds and hides the template, and each Pop clones it, animates the clone and
 * schedules its destruction.
 */
#include "ui/pop_word_ui.h"

#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween.h"
#include "ui/panel_manager.h"
#include "ui/ui_find.h"

using eng::GameObject;
using eng::Vector3;

void PopWordUI::Open() {
    PanelManager::Instance().CreateTipPanel(EUILogicType::PopWordUI, nullptr);
}

void PopWordUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    itemObj = eng::Ref<GameObject>(uifind::Child(transform.get(), "word_item"));
    uifind::SetActive(itemObj.get(), false);
}

// With the template forgotten, the next Pop takes the path that calls Open again.
void PopWordUI::Destroy() {
    itemObj.reset();
}

void PopWordUI::Pop(const std::string& text) {
    Pop(text, 1, 1, 1, 1);
}

void PopWordUI::Pop(const std::string& text, float r, float g, float b, float a) {
    GameObject* tmpl = itemObj.get();
    if (!tmpl) {
        Open();  // this text is lost; the next toast finds the panel
        return;
    }
    GameObject* root = rootObject.get();
    if (!root) root = tmpl->parent();
    GameObject* copy = GameObject::Instantiate(*tmpl, root);
    copy->transform()->localPosition = Vector3::zero();
    copy->transform()->localScale = Vector3::one();
    copy->SetActive(true);

    auto* move = copy->GetOrAddComponent<eng::ui::TweenPosition>();
    // Only the end points are set: the timing comes from the template's tween, or from a newly
    // added component's defaults.
    move->from = Vector3(0, 300, 0);
    move->to = Vector3(0, 600, 0);
    move->ResetToBeginning();
    move->PlayForward();

    auto* fade = copy->GetOrAddComponent<eng::ui::TweenAlpha>();
    fade->from = 1;
    fade->to = 0;
    fade->ResetToBeginning();
    fade->PlayForward();

    // Each toast uses two depths. The first has text at 2 and backing at 1, the second 4 and 3, so
    // a new backing covers the older text.
    depth += 2;
    if (auto* label = copy->GetComponent<eng::ui::UILabel>()) {
        label->SetText(text);
        label->color = eng::Color(r, g, b, a);
        label->depth = depth;
    }
    GameObject::Destroy(copy, kLifetime);

    if (GameObject* backing = uifind::Child(copy, "Sprite")) {
        if (auto* grow = backing->GetComponent<eng::ui::TweenScale>()) {
            grow->ResetToBeginning();
            grow->PlayForward();
        }
        if (auto* sprite = backing->GetComponent<eng::ui::UISprite>()) sprite->depth = depth - 1;
    }
}
