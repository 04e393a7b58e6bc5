// The panel registry's table: every panel logic of every subsystem, named in
// the order the registry constructs them. Only the application start knows
// them all, so it owns the table and hands it to the registry.
#include "app/panel_table.h"

#include "battle/panels/battle_end_ui.h"
#include "battle/panels/battle_ui.h"
#include "battle/panels/boss_rui.h"
#include "battle/panels/card_info_ui.h"
#include "battle/panels/duchang_ui.h"
#include "battle/panels/end_ad_ui.h"
#include "battle/panels/hero_state_ui.h"
#include "battle/panels/ran_sjui.h"
#include "battle/panels/se_att_ui.h"
#include "battle/panels/se_skill_ui.h"
#include "battle/panels/shop_ui.h"
#include "battle/panels/tp_skill_ui.h"
#include "battle/panels/up_skill_ui.h"
#include "battle/run/skill_drag.h"
#include "legacy/panels/equip_tip_info_ui.h"
#include "legacy/panels/force_guid_ui.h"
#include "legacy/panels/hero_info_tip_ui.h"
#include "legacy/panels/info_tip_ui.h"
#include "legacy/panels/language_ui.h"
#include "legacy/panels/load_game_ui.h"
#include "legacy/panels/main_ui.h"
#include "legacy/panels/more_game_ui.h"
#include "legacy/panels/pause_ui.h"
#include "legacy/panels/se_hero_ui.h"
#include "legacy/panels/skill_up_ui.h"
#include "legacy/panels/stage_box_ui.h"
#include "legacy/panels/teach_ui.h"
#include "legacy/panels/team_ui.h"
#include "legacy/panels/tujian_book_ui.h"
#include "legacy/panels/unit_info_ui.h"
#include "legacy/panels/upgreade_ui.h"
#include "legacy/panels/zhencha_ui.h"
#include "meta/about_ui.h"
#include "meta/cheng_jiu_ui.h"
#include "meta/email_ui.h"
#include "meta/game_set_ui.h"
#include "meta/herokz_ui.h"
#include "meta/loading_ui.h"
#include "meta/login_ui.h"
#include "meta/new_open_tip_ui.h"
#include "meta/stage_ui.h"
#include "meta/tujian_ui.h"
#include "meta/wa_kuang_ui.h"
#include "ui/change_day_effect_ui.h"
#include "ui/get_item_pop_ui.h"
#include "ui/mask_ui.h"
#include "ui/message_box_ui.h"
#include "ui/pop_word_ui.h"
#include "ui/red_point_ui.h"
#include "ui/top_menu_ui.h"
#include "ui/ui_logic_manager.h"
#include "ui/wait_loading_ui.h"

namespace {

using Entry = UILogicManager::Entry;

// Order matters: building the registry constructs the logics in this order.
const Entry kTable[] = {
    {"LoginUI", []() -> UILogicBase& { return LoginUI::Instance(); }},
    {"LoadingUI", []() -> UILogicBase& { return LoadingUI::Instance(); }},
    {"MainUI", []() -> UILogicBase& { return MainUI::Instance(); }},
    {"MessageBoxUI", []() -> UILogicBase& { return MessageBoxUI::Instance(); }},
    {"PopWordUI", []() -> UILogicBase& { return PopWordUI::Instance(); }},
    {"ChangeDayEffectUI", []() -> UILogicBase& { return ChangeDayEffectUI::Instance(); }},
    {"WaitLoadingUI", []() -> UILogicBase& { return WaitLoadingUI::Instance(); }},
    {"GameSetUI", []() -> UILogicBase& { return GameSetUI::Instance(); }},
    {"BattleUI", []() -> UILogicBase& { return BattleUI::Instance(); }},
    {"ShopUI", []() -> UILogicBase& { return ShopUI::Instance(); }},
    {"LoadGameUI", []() -> UILogicBase& { return LoadGameUI::Instance(); }},
    {"ChengJiuUI", []() -> UILogicBase& { return ChengJiuUI::Instance(); }},
    {"EmailUI", []() -> UILogicBase& { return EmailUI::Instance(); }},
    {"LanguageUI", []() -> UILogicBase& { return LanguageUI::Instance(); }},
    {"TeachUI", []() -> UILogicBase& { return TeachUI::Instance(); }},
    {"CardInfoUI", []() -> UILogicBase& { return CardInfoUI::Instance(); }},
    {"GetItemPopUI", []() -> UILogicBase& { return GetItemPopUI::Instance(); }},
    {"TujianUI", []() -> UILogicBase& { return TujianUI::Instance(); }},
    {"InfoTipUI", []() -> UILogicBase& { return InfoTipUI::Instance(); }},
    {"TopMenuUI", []() -> UILogicBase& { return TopMenuUI::Instance(); }},
    {"HeroInfoTipUI", []() -> UILogicBase& { return HeroInfoTipUI::Instance(); }},
    {"StageUI", []() -> UILogicBase& { return StageUI::Instance(); }},
    {"SkillUpUI", []() -> UILogicBase& { return SkillUpUI::Instance(); }},
    {"RedPointUI", []() -> UILogicBase& { return RedPointUI::Instance(); }},
    {"PauseUI", []() -> UILogicBase& { return PauseUI::Instance(); }},
    {"AboutUI", []() -> UILogicBase& { return AboutUI::Instance(); }},
    {"StageBoxUI", []() -> UILogicBase& { return StageBoxUI::Instance(); }},
    {"ForceGuidUI", []() -> UILogicBase& { return ForceGuidUI::Instance(); }},
    {"TujianBookUI", []() -> UILogicBase& { return TujianBookUI::Instance(); }},
    {"UpgreadeUI", []() -> UILogicBase& { return UpgreadeUI::Instance(); }},
    {"UnitInfoUI", []() -> UILogicBase& { return UnitInfoUI::Instance(); }},
    {"MaskUI", []() -> UILogicBase& { return MaskUI::Instance(); }},
    {"ZhenchaUI", []() -> UILogicBase& { return ZhenchaUI::Instance(); }},
    {"MoreGameUI", []() -> UILogicBase& { return MoreGameUI::Instance(); }},
    {"SeHeroUI", []() -> UILogicBase& { return SeHeroUI::Instance(); }},
    {"WaKuangUI", []() -> UILogicBase& { return WaKuangUI::Instance(); }},
    {"EquipTipInfoUI", []() -> UILogicBase& { return EquipTipInfoUI::Instance(); }},
    {"SeAttUI", []() -> UILogicBase& { return SeAttUI::Instance(); }},
    {"RanSJUI", []() -> UILogicBase& { return RanSJUI::Instance(); }},
    {"SeSkillUI", []() -> UILogicBase& { return SeSkillUI::Instance(); }},
    {"DuchangUI", []() -> UILogicBase& { return DuchangUI::Instance(); }},
    {"HerokzUI", []() -> UILogicBase& { return HerokzUI::Instance(); }},
    {"HeroStateUI", []() -> UILogicBase& { return HeroStateUI::Instance(); }},
    {"BossRUI", []() -> UILogicBase& { return BossRUI::Instance(); }},
    {"BattleEndUI", []() -> UILogicBase& { return BattleEndUI::Instance(); }},
    {"NewOpenTipUI", []() -> UILogicBase& { return NewOpenTipUI::Instance(); }},
    {"UpSkillUI", []() -> UILogicBase& { return UpSkillUI::Instance(); }},
    {"TpSkillUI", []() -> UILogicBase& { return TpSkillUI::Instance(); }},
    {"EndAdUI", []() -> UILogicBase& { return EndAdUI::Instance(); }},
};

}  // namespace

// Takes no arguments and reports nothing back, so a caller can only rely on the order of its own
// calls: this one has to come before the first panel is opened by name or built from a bundle. It
// joins two separate kinds of registration, the panel logics in kTable and the component types
// that some panel layouts contain. A new panel logic needs its header included above and a row in
// kTable, while a new layout component needs a registration call here.
void InstallPanelTable() {
    // Passing the table does not run its functions here. Each row pairs a name with a captureless
    // lambda, and a panel's singleton is reached only when that lambda is called, so LoginUI comes
    // first and LoadingUI second when the registry walks the rows. The array has static storage,
    // so a reference to it stays good for the whole run. The names are matched as exact text: the
    // open script command searches the registered names for the panel's type name, and binds a
    // legacy logic by hand when it finds none.
    UILogicManager::SetTable(kTable);
    // Drag components sit on objects inside a panel's layout and are not panel logics, so no row
    // of the table can stand for them. The loader has to know such a type before it meets it in a
    // bundle, which is why the registration is done here at the start and not when the battle
    // screen opens.
    RegisterSkillDragComponentTypes();  // the hero skill slots' drag and drop
    // The team slots have their own component types, so registering the skill slots does not cover
    // them, and dropping this call would affect only layouts that use the team ones.
    RegisterTeamDragComponentTypes();   // the legacy team slots' drag and drop
}
