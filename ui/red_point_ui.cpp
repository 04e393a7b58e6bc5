/*
 * Marks widgets with a badge cloned from a hidden tip panel. Both public setters lead to Set,
 * which looks for a child called "redpoint", clones a template if there is none, then sets its
 * depth and position.
 */
#include "ui/red_point_ui.h"

#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "ui/panel_manager.h"
#include "ui/ui_find.h"

using eng::GameObject;
using eng::Vector3;

void RedPointUI::Open() {
    PanelManager::Instance().CreateTipPanel(EUILogicType::RedPointUI, nullptr);
}

void RedPointUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    // The templates stay invisible; clones are shown where they are lent.
    uifind::SetActive(rootObject.get(), false);
}

void RedPointUI::SetRedPoint(eng::Transform* trans, bool show) {
    Set(trans, show, "item", false, 0, 0);
}

void RedPointUI::SetRedPointPlus(eng::Transform* trans, bool show, int32_t offx, int32_t offy) {
    Set(trans, show, "item2", true, offx, offy);
}

void RedPointUI::Set(eng::Transform* trans, bool show, const char* templateName, bool labelled, int32_t offx,
                     int32_t offy) {
    if (!trans) return;
    // Reusing the child by name keeps repeated calls from stacking badges. Hiding only deactivates
    // it, so the next show needs no clone.
    GameObject* dot = uifind::Child(trans, "redpoint");
    if (!show) {
        uifind::SetActive(dot, false);
        return;
    }
    if (!dot) {
        GameObject* tmpl = uifind::Child(transform.get(), templateName);
        if (!tmpl) return;  // the template panel is not bound yet
        dot = GameObject::Instantiate(*tmpl, trans->gameObject());
        dot->transform()->localScale = Vector3::one();
        dot->SetName("redpoint");
    }
    dot->SetActive(true);
    eng::ui::UIWidget* mark = labelled
                                  ? static_cast<eng::ui::UIWidget*>(dot->GetComponent<eng::ui::UILabel>())
                                  : static_cast<eng::ui::UIWidget*>(dot->GetComponent<eng::ui::UISprite>());
    auto* own = trans->gameObject()->GetComponent<eng::ui::UIWidget>();
    // Without a widget there is no size or depth to work from, so the badge sits at the origin
    // with a fixed depth and the offsets are ignored.
    if (!own) {
        dot->transform()->localPosition = Vector3::zero();
        if (mark) mark->depth = 100;
        return;
    }
    if (mark) mark->depth = own->depth + 1;
    // The top-right corner, 10 units in (halves truncated toward zero).
    int x = offx + own->width() / 2 - 10;
    // A widget 101 wide and 60 high with offsets 5 and 0 gives x = 5 + 50 - 10 = 45 and y = 0 + 30
    // - 10 = 20.
    int y = offy + own->height() / 2 - 10;
    dot->transform()->localPosition = Vector3(static_cast<float>(x), static_cast<float>(y), 0);
}
