/*
 * Turns text ids and existing label texts into the active language. GetLanguage reads one table
 * row per call, while ChangLanguage walks a transform tree and swaps label texts using the rows
 * cached in ChangList. Both read Language::Type when called, so it has to be set first.
 */
#include "ui/language.h"

#include <memory>

#include "config/data_manager.h"
#include "core/singleton.h"
#include "engine/log.h"
#include "engine/ui/label.h"
#include "ui/text_format.h"

namespace {

// Dictionary rows (ids above 9999), filled on the first re-texting that needs it.
std::vector<std::shared_ptr<LanguageConfig>>& ChangList() {
    static std::vector<std::shared_ptr<LanguageConfig>> list;
    return list;
}

// A test reset starts a fresh process: Simplified Chinese, no dictionary yet.
const bool kResetHook = [] {
    // Clearing the list makes the next re-texting read the table again, so rows of an earlier
    // table are not reused.
    SingletonRegistry::AddResetHook([] {
        Language::Type = 1;
        ChangList().clear();
    });
    return true;
}();

void CheckLabel(eng::Transform* t) {
    auto* label = t->gameObject()->GetComponent<eng::ui::UILabel>();
    if (!label || label->text().empty()) return;
    auto& list = ChangList();
    // An empty list means not loaded yet. A missing table leaves it empty, so the next label with
    // text tries again.
    if (list.empty()) {
        auto table = DataManager::Instance().GetLanguageTable();
        if (!table) return;
        for (const auto& row : table->Data())
            if (row && row->Id() > 9999) list.push_back(row);
    }
    // The whole text must equal the Simplified Chinese column, so a label with a number joined to
    // a dictionary word does not match that word's row.
    for (const auto& row : list) {
        if (label->text() != row->Cn()) continue;
        if (Language::Type == 2)
            label->SetText(row->Cn_hk());
        else if (Language::Type == 3)
            label->SetText(row->En());
    }
}

// Goes depth first through the descendants but leaves out `t` itself, which is why ChangLanguage
// checks the root separately.
void Walk(eng::Transform* t) {
    for (int i = 0; i < t->childCount(); ++i) {
        eng::Transform* c = t->GetChild(i);
        CheckLabel(c);
        if (c->childCount() > 0) Walk(c);
    }
}

}  // namespace

std::string Language::GetLanguage(int32_t id) {
    // Zero means no text, so it skips the error log that a missing row gets.
    if (id == 0) return {};
    auto row = DataManager::Instance().GetLanguageConfig(id);
    if (!row) {
        eng::Log::Error("GetLanguage config=null id=" + std::to_string(id));
        return {};
    }
    const std::string& text = Type == 2 ? row->Cn_hk() : Type == 3 ? row->En() : row->Cn();
    // The table spells a line break as backslash and n; a, backslash, n, b becomes three
    // characters with a real newline.
    return uitext::ReplaceAll(text, "\\n", "\n");
}

void Language::ChangLanguage(eng::Transform* t) {
    (void)kResetHook;
    if (!t || Type == 1) return;
    CheckLabel(t);
    Walk(t);
}

std::string Language::GetLanguageName() {
    static const char* const kNames[] = {"简体中文", "简体中文", "繁体中文", "English"};
    if (Type < 0 || Type > 3) return {};
    return kNames[Type];
}

std::vector<int32_t> Language::AllTextIds() {
    // Kept by hand: a new id constant must be added here too, or content checks miss it.
    std::vector<int32_t> ids = {
        Cancle,
        queren,
        buys,
        yinyue,
        yinxiao,
        youxishezhi,
        guangbi,
        kaiqi,
        zhanshibuzu,
        jinbi,
        qingtianxiezhuti,
        qingtianxieneirong,
        fasongchenggong,
        zuanshi,
        wofang,
        difang,
        jieshu,
        xuanzejineng,
        jindu,
        huode,
        lengquezhong,
        jingqingqidai,
        zhuangbeika,
        buweika,
        duiwuka,
        yixue,
        zhunbei,
        dengji,
        jinglianshi,
        jingshibuzu,
        zhiye,
        zhuanyi,
        yijianfenjie,
        goumaigaiyingxiong,
        fuhuoshibuzu,
        gutou,
        gutoubuzu,
        duiwurenshubuzu2ren,
        zuigaojilu,
        sudu,
        xuexi,
        chongzhijineng,
        Auto,
        guan,
        kai,
        zidongtip,
        kuangbao,
        gongjizengjia,
        cishubuzu,
        tongguanfuben1kaiqi,
        tongguanfuben2kaiqi,
        duiwurenshubuzu6ren,
        jiaocheng,
        guankanshipinhuode,
        huihe,
        jinbibuzu,
        guanqiaduqushibai,
        yunduanduqushibai,
        xinwanjia,
        cundangwufaxieru,
    };
    for (int32_t id : boxnamenum) ids.push_back(id);
    // Slot 0 holds 0, which names no row.
    for (int32_t id : profession)
        if (id != 0) ids.push_back(id);
    return ids;
}
