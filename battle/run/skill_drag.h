#pragma once
// Dragging a hero skill: the icon of a slot can be dropped on another slot
// (the two skills change places) or on the bin (forget it, after a yes).
#include "engine/object.h"
#include "engine/ui/button.h"
#include "engine/ui/widget.h"

// Marks the bin: a drop here asks to forget the skill.
class SkillDragContener : public eng::Component {
    QORV_COMPONENT(SkillDragContener)
  public:
    SkillDragContener() = default;
    SkillDragContener(const SkillDragContener&) = default;
};

// Marks a skill slot (named by its number); its child "s" takes drops too.
class SkillDrag2Contener : public eng::Component {
    QORV_COMPONENT(SkillDrag2Contener)
  public:
    SkillDrag2Contener() = default;
    SkillDrag2Contener(const SkillDrag2Contener&) = default;
};

// The draggable skill face inside a slot (its parent is named by the slot number).
class SkillDragDropItem : public eng::ui::UIDragDropItem {
    QORV_COMPONENT(SkillDragDropItem)
  public:
    SkillDragDropItem() = default;
    SkillDragDropItem(const SkillDragDropItem&) = default;

    eng::Vector3 startPos;
    float scalesize = 1.06f;
    eng::Ref<eng::ui::BoxCollider> mCollider;

    // A drag starts only in the hero's own turn (see the .cpp).
    void OnDragStart() override;
    void OnDragDropStart() override;
    void OnDragDropRelease(eng::GameObject* surface) override;
    void DragEnd();
    void Back();
    void reset();

  private:
    void EnableCollider();
    void OnDelAnswer(bool yes);
    int SlotNumber() const;  // -1 when the parent's name is not a number
};

// Lets bundles place the three components by type name.
void RegisterSkillDragComponentTypes();
