#pragma once
// The list both skill-pick panels (upgrade, breakthrough) show: one clone of
// "info/item" under "info/grid" per eligible hero skill, named by its id.
#include <functional>
#include <string>

#include "battle/run/skill_data.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_base.h"

namespace skillpick {

// Lists the hero's skills that pass `eligible`; returns how many. Taps on the
// clones go to `onTap`.
int List(UILogicBase& panel, const std::function<bool(const SkillData&)>& eligible,
         UIHostBase::VoidDelegate onTap);
// Moves the marker under the tapped item, enables "info/Button"; the item's id or 0.
int Select(UILogicBase& panel, TransformRef& marker, eng::GameObject* item);
// Marker out of sight, confirm disabled and bound.
void BindCommon(UILogicBase& panel, TransformRef& marker, UIHostBase::VoidDelegate onConfirm);

}  // namespace skillpick
