/*
 * Holds the interface texts in one static class, in two kinds that reach the screen by different
 * routes. An int32_t constant names a table row, and GetLanguage(int32_t) picks its column by Type
 * at the moment of the call; a std::string constant comes back unchanged whatever Type is.
 * ChangLanguage is a further route, for labels that already hold Simplified Chinese. A string
 * fetched earlier does not follow a later change of Type, so such texts must be fetched again
 * after a switch.
 */
#pragma once
// Texts by language. The game runs in Simplified Chinese (type 1); the table's
// Traditional Chinese and English columns serve types 2 and 3. Fixed interface
// texts are kept here as constants: some as texts, some as ids of table rows.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Transform;
}

// Everything here is static, so there is no instance to create and Type is shared by the whole
// process. Overload choice matters: an integer constant is looked up in the table, a string
// constant is passed through.
class Language {
  public:
    // Preference key of the chosen type.
    static inline const std::string LanguageTag = "Language";
    // Active language: 1 Simplified Chinese, 2 Traditional Chinese, 3 English.
    static inline int32_t Type = 1;

    // Texts pass through unchanged.
    static std::string GetLanguage(std::string_view text) { return std::string(text); }
    // A language-table row's text in the active language; empty for 0 or a missing row.
    static std::string GetLanguage(int32_t id);
    // Re-texts the labels under `t` whose text matches a dictionary row (ids above 9999).
    static void ChangLanguage(eng::Transform* t);
    // Gives the language's own name for the current Type. Types 0 and 1 both give Simplified
    // Chinese, and a value outside 0 to 3 gives an empty string instead of reading past the name
    // array.
    static std::string GetLanguageName();
    static void ChangeTableLanguage() {}

    // --- text ids (rows of the language table) ---
    static constexpr int32_t Cancle = 2000;
    // The numbers are keys into the language table, so changing one here without its row makes
    // GetLanguage log an error and return an empty text.
    static constexpr int32_t queren = 2001;
    static constexpr int32_t buys = 90;
    static constexpr int32_t yinyue = 2002;
    static constexpr int32_t yinxiao = 2003;
    static constexpr int32_t youxishezhi = 2004;
    static constexpr int32_t guangbi = 2005;
    static constexpr int32_t kaiqi = 2006;
    static constexpr int32_t zhanshibuzu = 2018;
    // Being above 9999, this row also belongs to the dictionary that ChangLanguage matches labels
    // against. The ids in the 2000s are reachable only through GetLanguage.
    static constexpr int32_t jinbi = 10010;
    static constexpr int32_t qingtianxiezhuti = 2020;
    static constexpr int32_t qingtianxieneirong = 2021;
    static constexpr int32_t fasongchenggong = 2022;
    static constexpr int32_t zuanshi = 2023;
    static constexpr int32_t wofang = 2024;
    static constexpr int32_t difang = 2025;
    static constexpr int32_t jieshu = 2026;
    static constexpr int32_t xuanzejineng = 2027;
    static constexpr int32_t jindu = 2028;
    static constexpr int32_t huode = 2029;
    static constexpr int32_t lengquezhong = 2033;
    static constexpr int32_t jingqingqidai = 2034;
    static constexpr int32_t zhuangbeika = 2036;
    static constexpr int32_t buweika = 2037;
    static constexpr int32_t duiwuka = 2038;
    static constexpr int32_t yixue = 2039;
    static constexpr int32_t zhunbei = 2040;
    static constexpr int32_t dengji = 2042;
    static constexpr int32_t jinglianshi = 2043;
    static constexpr int32_t jingshibuzu = 2044;
    static constexpr int32_t zhiye = 2045;
    static constexpr int32_t zhuanyi = 2046;
    static constexpr int32_t yijianfenjie = 2047;
    static constexpr int32_t goumaigaiyingxiong = 2048;
    static constexpr int32_t fuhuoshibuzu = 2049;
    static constexpr int32_t gutou = 2051;
    static constexpr int32_t gutoubuzu = 2052;
    static constexpr int32_t duiwurenshubuzu2ren = 2054;
    static constexpr int32_t zuigaojilu = 2055;
    static constexpr int32_t sudu = 2056;
    static constexpr int32_t xuexi = 2093;
    static constexpr int32_t chongzhijineng = 2106;
    static constexpr int32_t Auto = 2107;
    static constexpr int32_t guan = 2108;
    static constexpr int32_t kai = 2109;
    static constexpr int32_t zidongtip = 2110;
    static constexpr int32_t kuangbao = 2111;
    static constexpr int32_t gongjizengjia = 2112;
    static constexpr int32_t cishubuzu = 2113;
    // This id and the next resolve through the table, while the similarly named
    // tongguanfuben3kaiqi further down is a plain string. The three therefore cannot share one
    // int32_t variable or array.
    static constexpr int32_t tongguanfuben1kaiqi = 2114;
    static constexpr int32_t tongguanfuben2kaiqi = 2115;
    static constexpr int32_t duiwurenshubuzu6ren = 2116;
    // From here the numbers stop rising in order. That is harmless, since rows are found by id and
    // not by position, but search the whole list before giving a new constant a number.
    static constexpr int32_t jiaocheng = 2096;
    static constexpr int32_t guankanshipinhuode = 10099;
    static constexpr int32_t huihe = 2041;
    static constexpr int32_t jinbibuzu = 2019;
    // Toasts about the save files.
    static constexpr int32_t guanqiaduqushibai = 10400;  // the unfinished stage could not be read
    // Like the other ids above 9999, these toast texts double as dictionary rows, so a label
    // already showing the Simplified Chinese wording can be re-texted in place.
    static constexpr int32_t yunduanduqushibai = 10401;  // the cloud copy could not be read
    static constexpr int32_t xinwanjia = 10402;          // no save read: a new player
    static constexpr int32_t cundangwufaxieru = 10403;   // the save folder cannot be written
    // Picked by position: index 0 gives row 2030 and index 2 gives row 2032. Reordering the
    // entries changes which name each index shows.
    static inline const std::vector<int32_t> boxnamenum = {2030, 2031, 2032};
    // Index 0 is a placeholder: GetLanguage(0) returns an empty text without logging. Real entries
    // start at 1, so index 1 gives row 2058 and index 4 gives row 2061. Removing the leading 0
    // would shift each of them by one.
    static inline const std::vector<int32_t> profession = {0, 2058, 2059, 2060, 2061};

    // Every id above, for content checks.
    static std::vector<int32_t> AllTextIds();

    // --- texts used as they stand ---
    static inline const std::string cundang = "存档";
    // These strings do not depend on Type. Once on a label, one can still be translated by
    // ChangLanguage if a dictionary row has exactly the same Simplified Chinese text, so rewording
    // it here can break that match.
    static inline const std::string kong = "空";
    static inline const std::string chuangjian = "创建";
    static inline const std::string zhuangtai = "状态";
    static inline const std::string jingyanzengjia = "经验增加";
    static inline const std::string jinbizengjia = "金币增加";
    static inline const std::string renshubuzu = "英雄不足";
    static inline const std::string jiangli = "奖励";
    static inline const std::string fuben = "地牢";
    static inline const std::string putong = "普通";
    static inline const std::string xiyou = "稀有";
    static inline const std::string chuangshuo = "传说";
    static inline const std::string talenttip = "";
    // The hex tag in brackets starts a colour and [-] ends it, so only the word for delete is
    // tinted. Keep the two together when editing, or the colour runs on into the rest of the
    // question.
    static inline const std::string quedingshangchuncundangma = "确定[FF3B57]删除[-]此存档吗？";
    static inline const std::string tianfudianshubuzu = "天赋点数不足";
    static inline const std::string shipinzhunbeizhong = "视频准备中";
    static inline const std::string tongguanfuben3kaiqi = "通关副本3开启!";
    static inline const std::string shilaimu = "史莱姆";
    static inline const std::string cengshu = "层数";
    static inline const std::string shengli = "胜利";
    static inline const std::string shibai = "失败";
    static inline const std::string shuliang = "数量";
    static inline const std::string shuliangbuzu = "数量不足";
    static inline const std::string goumai = "购买";
    static inline const std::string yingxiong = "英雄";
    static inline const std::string beibao = "背包";
    static inline const std::string duiwu = "队伍";
    static inline const std::string zhaomu = "招募";
    static inline const std::string maoxian = "冒险";
    static inline const std::string siwangkongjian = "死亡空间";
    static inline const std::string shangdian = "商店";
    static inline const std::string miaoshu = "描述";
    // A fragment meant to follow a number: 5 joined in front of it reads as "opens at level 5".
    static inline const std::string jikaiqi = "级开启";
    static inline const std::string tujian = "图鉴";
    // The {0} marks where the amount of experience goes. Keep it in any rewording, because the
    // text has no other place for the number.
    static inline const std::string shiyonghouhuode = "使用后获得{0}点经验";
    static inline const std::string zhudongjineng = "主动技能";
    static inline const std::string beidongjineng = "被动技能";
    static inline const std::string yidawuxing = "已达五星";
    static inline const std::string jingjichang = "竞技场";
    static inline const std::string shipinshuaxin = "视频刷新";
    static inline const std::string mianfeishuaxin = "免费刷新";
    static inline const std::string dangqian = "当前";
    static inline const std::string xiayiji = "下一级";
    static inline const std::string daiji = "待机";
    static inline const std::string quxiao = "取消";
    static inline const std::string danren = "单人";
    static inline const std::string zhansha = "斩杀";
    // Ends in a full-width colon because the thing being bought is named after it; quedingmaichu
    // is built the same way for selling.
    static inline const std::string quedinggoumai = "确定购买：";
    // The price of 200 gold is part of the wording. Nothing here ties it to the amount charged, so
    // the two must be changed together.
    static inline const std::string huafei200genghuan = "花费200金币更换敌人";
    static inline const std::string wupinbuzu = "物品不足";
    static inline const std::string kexuexidengji = "可学习等级:";
    static inline const std::string quedingmaichu = "确定卖出：";
    // This is a real newline already, because the compiler turns the escape into one. Table texts
    // carry the two characters instead and rely on GetLanguage(int32_t) to convert them.
    static inline const std::string yihuodeyingxiongzaici = "已获得英雄再次获得，\n将获得英雄碎片用于升星";
    // One letter away from zhanshibuzu, which is an id and not a string. Both compile as an
    // argument to GetLanguage, so a slip between them shows a different text without any compiler
    // error.
    static inline const std::string zuanshibuzu = "宝石不足";
    static inline const std::string zidong = "自动";
    static inline const std::string shoudong = "手动";
    static inline const std::string zanwukefuhuo = "暂无可复活队友";
    static inline const std::string querenyiwang = "确认遗忘此天赋吗？";
    static inline const std::string yilingqu = "已领取";
    static inline const std::string xiayibu = "下一步";
    static inline const std::string haode = "好的";
    static inline const std::string fenshu = "分数";
    static inline const std::string shilianchang = "试炼场";
    static inline const std::string zuigaofenshu = "最高分数";
    // Ends with the word for map so that a map number can follow directly, as in map 3.
    static inline const std::string changemap = "当前地图：图";
    static inline const std::string zanweikaifang = "暂未开放";
    static inline const std::string zhanli = "战力";
    static inline const std::string qianghua = "强化";
    static inline const std::string qianghuadengji = "强化等级";
    // The stage named in this text and in the next is fixed wording, so a change to an unlock
    // condition needs an edit here as well. The text npctip1 names stage 1-10 too.
    static inline const std::string jingjichangkaiqi = "通关1-6开启";
    static inline const std::string shilianchangkaiqi = "通关1-10开启";
    static inline const std::string errortip1 = "请选择技能！";
    // The trailing spaces belong to the string. Label matching is exact, so a dictionary row for
    // this text needs the same spaces.
    static inline const std::string errortip2 = "怒气不足！             ";
    static inline const std::string yingxiongshuaxin = "英雄刷新";
    static inline const std::string kexuedengji = "可学等级:";
    static inline const std::string tie = "铁";
    static inline const std::string fenjiejinengshu = "分解技能书可获得";
    static inline const std::string quedingyijianfenjie = "确定分解紫装吗？";
    static inline const std::string npctip1 = "通关1-10再来找我吧";
    static inline const std::string duanzao = "锻造";
    static inline const std::string fangqiduanzao = "确认放弃当前锻造结果吗？";
    static inline const std::string qingjianchawangluo = "请检查网络";
    static inline const std::string qingtongguanqian = "请通关前一关卡";
    static inline const std::string chongzhiguangqia = "确认重置第三章吗？";
    static inline const std::string disanzhangchongzhi = "第三章重置";
    static inline const std::string quedingyiwang = "确定[ff0000]遗忘[-]此技能吗？";
    static inline const std::string bingzhong = "兵种";
    static inline const std::string shengji = "升级";
    static inline const std::string qingxiantishengxueyuandengji = "请先提升学院等级";
    static inline const std::string yidazuigaodengji = "已达最高等级";
    static inline const std::string zhuangbei = "装备";
    static inline const std::string delskilltip = "确定删除此技能吗？";
    static inline const std::string jinengyiman = "技能已满！";
    static inline const std::string yunqi1 = "差一点点";
    static inline const std::string yaoshui = "药水";
    static inline const std::string jineng = "技能";
    static inline const std::string mofa = "魔法消耗";
    static inline const std::string leixing = "类型";
    static inline const std::string zhudong = "主动";
    static inline const std::string beidong = "被动";
    static inline const std::string xuanzemubiao = "选择目标";
    static inline const std::string adsNotReady = "广告没有准备好";
    static inline const std::string mianyi = "免疫";
    static inline const std::string zuigaodefen = "最高得分";
    // Both the cost of 500 gold and the gain of one point are written into the sentence and do not
    // follow any setting.
    static inline const std::string tianfuaddtip = "花费500金币，可增加一个天赋点";
    static inline const std::string tianfudian = "天赋点";
    static inline const std::string hpbuzu = "生命不足";
    static inline const std::string mpbuzu = "魔法不足";
    static inline const std::string skillnumadd = "技能数量+1";
    static inline const std::string qingxianxuanze = "请先选择";

    // --- text arrays ---
    static inline const std::vector<std::string> tipinfos = {
        "击杀boss后有丰厚奖励奥",   "选择合适的技能可以让你走的更远",
        "在幻境中可以遇见各样奇遇", "新功能开发中。。。",
        "幸运和掉率同样重要",       "选择合适的策略，事半功倍",
        "不想要的技能，可拖拽删除", "无聊时可以挖挖矿，获得额外金币",
        "长按卡片可以看到看片信息",
    };
    // The order of the entries is the reading order, from welcome to closing thanks. The last
    // entry holds two lines in one string.
    static inline const std::vector<std::string> teachLan = {
        "欢迎来到[Oruvane]",
        "点击卡片进行攻击或者选择",
        "越深处怪物难度越高，合理搭配技能和策略",
        "祝君游戏愉快\n感谢试玩",
    };
    static inline const std::vector<std::string> teachTip = {"选择站位"};
    // Has eight slots, of which 6 and 7 are blank. Slots 0 to 5 line up with atttip, so index 3
    // gives magic in both; keep the two lists in the same order.
    static inline const std::vector<std::string> attName = {"生命", "攻击", "防御", "魔法",
                                                            "幸运", "掉率", "",     ""};
    // Six entries only: index 6 or 7 is valid in attName but out of range here.
    static inline const std::vector<std::string> atttip = {
        "生命：英雄生命值上限",         "攻击：造成物理伤害",         "防御：每一点防御减少一点伤害",
        "魔法：释放技能或产生魔法效果", "幸运：提高有益卡片出现概率", "掉率：提高怪物掉落概率",
    };
    // The lines stand alone, so entries can be added or removed freely as long as code choosing
    // one takes its range from size().
    static inline const std::vector<std::string> bosssya = {
        "你以为你能打败我吗？太天真了！",
        "我会让你知道谁才是真正的王者！",
        "你的勇气值得称赞，但你的实力还不足以与我抗衡！",
        "你的失败是注定的，因为我已经超越了你的想象！",
        "现在，向我投降吧！",
        "你知道什么是真正的力量吗？",
        "你的勇气和决心令人钦佩，但你仍然无法改变你的命运！",
        "我将继续前行，成为真正的王者！",
        "看来你还需要多练习一下啊",
        "你准备好接受我的挑战了吗？",
        "你的技能不错，不过你能接住我的力量吗？",
        "你以为你能逃出我的手掌心吗？",
        "你准备好接受我的碾压了吗？",
        "那就来吧！我会让你知道什么是真正的实力！",
        "哇咔咔！我的力量无人能敌！",
        "哈哈，你又被我耍了！",
        "嘿嘿，你想挑战我吗？那就来吧！",
        "嘿嘿，你的技能不错",
    };
    // This list and the three after it have no entries, so a loop over them does nothing and any
    // index is out of range.
    static inline const std::vector<std::string> attName3 = {};
    static inline const std::vector<std::string> attName2 = {};
    static inline const std::vector<std::string> upgreadName = {};
    static inline const std::vector<std::string> upgreadDesc = {};
};
