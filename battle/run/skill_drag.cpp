/*
 * Lets the player drag a skill icon onto another slot to swap the two, or onto the bin to delete
 * the skill after a confirmation. OnDragStart decides whether a drag may begin, OnDragDropStart
 * enlarges the icon and turns on the run's delete state, and OnDragDropRelease picks the outcome
 * from the surface below. Each outcome has to turn the delete state off and the collider on again.
 * Slots are known only by the numbers their objects are named with, and the changes themselves are
 * made by HeroSkillSlots.
 */
#include "battle/run/skill_drag.h"

#include <charconv>
#include <mutex>
#include <string>

#include "battle/run/hero_skill_slots.h"
#include "engine/log.h"
#include "engine/ui/layout.h"
#include "engine/ui/tween.h"
#include "ui/language.h"
#include "ui/message_box_ui.h"

namespace {

// The whole name must be a number: "12" gives 12, while "12a" and an empty name give -1. A name of
// "-1" gives -1 as well, so the result alone does not tell it from a bad name.
int NumberOf(const eng::GameObject* go) {
    if (!go) return -1;
    const std::string& n = go->name();
    int v = -1;
    auto [p, ec] = std::from_chars(n.data(), n.data() + n.size(), v);
    return ec == std::errc() && p == n.data() + n.size() ? v : -1;
}

}  // namespace

// The icon sits inside its slot, so the number is the parent's name; -1 means there is none.
int SkillDragDropItem::SlotNumber() const {
    eng::Transform* parent = transform() ? transform()->parent() : nullptr;
    return parent ? NumberOf(parent->gameObject()) : -1;
}

void SkillDragDropItem::EnableCollider() {
    if (auto* c = mCollider.get()) c->SetEnabled(true);
}

void SkillDragDropItem::OnDragStart() {
    // Rearranging slots sets the run's short wait, which would cut a cast off
    // half-way (no answer of the monsters, no cooldown) or hand a dead hero
    // its turn back: outside the hero's own turn a drag does nothing.
    SkillRun& run = CurrentSkillRun();
    if (run.State() != SkillRunState::Normal) return;
    if (HeroSkillSlots* slots = run.HeroSlots())
        if (slots->hero && slots->hero->HP() <= 0) return;
    UIDragDropItem::OnDragStart();
}

void SkillDragDropItem::OnDragDropStart() {
    UIDragDropItem::OnDragDropStart();
    mCollider = GetComponent<eng::ui::BoxCollider>();
    auto* tw = gameObject()->GetOrAddComponent<eng::ui::TweenScale>();
    // Growth starts from the present scale, so an icon caught while still shrinking does not jump.
    tw->from = transform()->localScale;
    tw->to = {scalesize, scalesize, scalesize};
    tw->delay = 0;
    tw->ResetToBeginning();
    tw->PlayForward();
    // Read only after the base class has started the drag.
    startPos = transform()->localPosition;
    CurrentSkillRun().SetSkillDelState(true);
}

void SkillDragDropItem::OnDragDropRelease(eng::GameObject* surface) {
    UIDragDropItem::OnDragDropRelease(surface);
    if (!surface) {
        DragEnd();
        return;
    }
    const int from = SlotNumber();
    if (surface->GetComponent<SkillDragContener>()) {
        if (from < 0) {
            eng::Log::Error("SkillDragDropItem: slot name is not a number");
            DragEnd();
            return;
        }
        // The answer may come after the battle screen (and this icon) went.
        eng::Ref<SkillDragDropItem> self(this);
        MessageBoxUI::Instance().OpenMassageConfim(Language::delskilltip, ActionBoolBack([self](bool yes) {
                                                       if (SkillDragDropItem* item = self.get())
                                                           item->OnDelAnswer(yes);
                                                   }));
        // Nothing is finished yet: the delete state stays on until OnDelAnswer runs with the
        // player's choice.
        return;
    }
    if (surface->GetComponent<SkillDrag2Contener>()) {
        eng::GameObject* slot = surface;
        // A filled slot is covered by its face "s", so a drop on it must look one level up: a drop
        // on "s" inside "5" means slot 5.
        if (surface->name() == "s" && surface->transform()->parent())
            slot = surface->transform()->parent()->gameObject();
        const int to = NumberOf(slot);
        if (from < 0 || to < 0) {
            // A target named "-1" is turned down quietly; only other names without a usable number
            // are logged.
            if (from < 0 || slot->name() != "-1")
                eng::Log::Error("SkillDragDropItem: slot name is not a number");
            DragEnd();
            return;
        }
        CurrentSkillRun().SetSkillDelState(false);
        EnableCollider();
        // The icon goes straight home without a tween, because RepleaseSkill swaps the records and
        // redraws both slots in place.
        transform()->localPosition = {0, 0, 0};
        if (HeroSkillSlots* slots = CurrentSkillRun().HeroSlots()) slots->RepleaseSkill(from, to);
        return;
    }
    DragEnd();
}

void SkillDragDropItem::OnDelAnswer(bool yes) {
    if (!yes) {
        DragEnd();
        return;
    }
    const int from = SlotNumber();
    // The slot is looked up again when the answer comes; a number of -1 is ignored by DelSkill.
    if (HeroSkillSlots* slots = CurrentSkillRun().HeroSlots()) slots->DelSkill(from);
    CurrentSkillRun().SetSkillDelState(false);
    EnableCollider();
}

// The common way out when nothing was changed: the icon glides home and the drag's state is
// undone.
void SkillDragDropItem::DragEnd() {
    Back();
    CurrentSkillRun().SetSkillDelState(false);
    EnableCollider();
}

// Returns in two stages: the position runs to the slot's origin in 0.2, and only then does reset
// bring the scale back to 1 in 0.1.
void SkillDragDropItem::Back() {
    auto* tw = gameObject()->GetOrAddComponent<eng::ui::TweenPosition>();
    tw->from = transform()->localPosition;
    tw->to = {0, 0, 0};
    tw->duration = 0.2f;
    tw->delay = 0;
    tw->SetOnFinished(eng::Callback<void()>::Bind(this, &SkillDragDropItem::reset));
    tw->ResetToBeginning();
    tw->PlayForward();
}

void SkillDragDropItem::reset() {
    auto* tw = gameObject()->GetOrAddComponent<eng::ui::TweenScale>();
    tw->from = transform()->localScale;
    tw->to = {1, 1, 1};
    tw->duration = 0.1f;
    tw->delay = 0;
    tw->ResetToBeginning();
    tw->PlayForward();
}

// Can be called repeatedly; the types are registered on the first call only.
void RegisterSkillDragComponentTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        eng::ui::RegisterComponentType("SkillDragContener", [](eng::ui::LayoutReader&) {
            return std::make_shared<SkillDragContener>();
        });
        eng::ui::RegisterComponentType("SkillDrag2Contener", [](eng::ui::LayoutReader&) {
            return std::make_shared<SkillDrag2Contener>();
        });
        eng::ui::RegisterComponentType("SkillDragDropItem", [](eng::ui::LayoutReader& r) {
            auto c = std::make_shared<SkillDragDropItem>();
            // The component's own scalesize is passed as the fallback for layouts that give none.
            c->scalesize = static_cast<float>(r.Number("scalesize", c->scalesize));
            return c;
        });
    });
}
