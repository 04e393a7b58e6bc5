/*
 * Compile-time tables of the Chinese strings shown in battle: the word for "immune", a boss's
 * taunts and the teaching lines.
 */
#pragma once
// Fixed texts the battle cards show (passed through Language.GetLanguage).
#include <array>

namespace CardTexts {

inline constexpr const char* mianyi = "免疫";

// The size is written out: a 19th line won't compile until 18 is raised, and a removed line leaves
// a null pointer at the end.
inline constexpr std::array<const char*, 18> bosssya = {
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

inline constexpr std::array<const char*, 4> teachLan = {
    "欢迎来到[Oruvane]",
    "点击卡片进行攻击或者选择",
    "越深处怪物难度越高，合理搭配技能和策略",
    "祝君游戏愉快\n感谢试玩",
};

}  // namespace CardTexts
