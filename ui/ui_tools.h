#pragma once
// Fills item, card and skill widgets from configuration records, and expands
// the placeholders of configured descriptions into level-dependent numbers
// wrapped in the label colour tags ("[00FF00]" ... "[-]").
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/math.h"
#include "engine/object.h"

class ItemConfig;
class SkillConfig;
class BattleSkillConfig;
class ItemData;

namespace eng {
class Texture2D;
}

class UITools {
  public:
    // Opaque colours by quality (no operation here reads them).
    static const std::array<eng::Color, 6> Quality_Color;

    static void SetItem(const ItemConfig* config, eng::GameObject* name, eng::GameObject* icon,
                        eng::GameObject* quality, eng::GameObject* background);
    static void SetItem(const ItemData* item, eng::GameObject* name, eng::GameObject* icon,
                        eng::GameObject* quality, eng::GameObject* background);
    static void SetItemIcon(int32_t itemId, eng::GameObject* texture, eng::GameObject* quality,
                            eng::GameObject* qualityBackground, eng::GameObject* name);
    static std::shared_ptr<eng::Texture2D> GetSprite(const std::string& path);
    static void SetButtonEnable(eng::GameObject* target, bool enable);
    static void SetCardBg(eng::GameObject* target, const ItemConfig* config);
    static void SetCardName(eng::GameObject* target, const ItemConfig* config);
    static void SetCardDesc(eng::GameObject* target, const ItemData* item);
    static void SetCardDesc2(eng::GameObject* target, const ItemConfig* config);
    static std::string setNum(float value);
    // Mode 1: the values reached at `level`; other modes: base and growth per level.
    static std::string GetSkillDesc(const SkillConfig* config, int level, int mode);
    static void SetSkilldesc(eng::GameObject* target, const SkillConfig* config, int level, int mode);
    static void SetSkilldesc(eng::GameObject* target, int32_t skillId, int level, int mode);
    static void SetSkillName(eng::GameObject* target, const SkillConfig* config);
    static std::string GetBattleSkillDesc(const BattleSkillConfig* config, int level);
    static std::string GetBookDesc(const ItemConfig* config, int level);

  private:
    static std::string CardDescLine(const ItemConfig& config, int level);
};
