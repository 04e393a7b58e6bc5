/*
 * Gathers the ids from the panels' own constants, so a changed constant reaches the list without
 * an edit here.
 */
#include "legacy/panels/shown_rows.h"

#include "legacy/panels/equip_panels_ui.h"
#include "legacy/panels/gift_bag_box_ui.h"
#include "legacy/panels/se_hero_ui.h"
#include "legacy/panels/shop_panels_ui.h"

namespace legacy {

std::vector<ShownRow> ShownRows() {
    std::vector<ShownRow> rows = {
        {"ItemConfig", kIron, "legacy::kIron (blacksmith, forge)"},
        {"ItemConfig", kBookPaper, "legacy::kBookPaper (book pages)"},
        {"ItemConfig", kForgeMaterial, "legacy::kForgeMaterial (forge)"},
        {"ItemConfig", kGoldShown, "legacy::kGoldShown (forge cost)"},
        {"ItemConfig", OpenBoxUI::kForgeMaterial, "OpenBoxUI::kForgeMaterial"},
        {"ItemConfig", OpenBoxUI::kDiamondShown, "OpenBoxUI::kDiamondShown"},
        {"HeroConfig", BuyUI::kHero, "BuyUI::kHero (the shop's hero)"},
    };
    // The bound 3 is the length of BuyKeyUI's price arrays and gives ids 1003 to 1005; another key
    // needs it raised.
    for (int32_t k = 0; k < 3; ++k)
        rows.push_back({"ItemConfig", BuyKeyUI::kFirstKey + k, "BuyKeyUI::kFirstKey + " + std::to_string(k)});
    // Read from the live singleton, so the rows follow its list at the time of the call.
    for (int32_t id : SeHeroUI::Instance().HeroIDS) rows.push_back({"HeroConfig", id, "SeHeroUI::HeroIDS"});
    return rows;
}

}  // namespace legacy
