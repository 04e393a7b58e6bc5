#pragma once
// The numbers of the skill table's cast types (`cast_type`) and effect kinds
// (`skill_type`), shared by the battle code that runs them and the table tool
// that checks the rows.

enum ECastType : int {
    ECast_Normal = 0,
    ECast_Active = 1,   // cast by a tap
    ECast_Passive = 2,  // lasting effect while held
};

enum ECardSkillType : int {
    ECardSkillType_damage = 1,
    ECardSkillType_addHPMP = 2,
    ECardSkillType_addatt = 3,
    ECardSkillType_addbuff = 4,
    ECardSkillType_damage_first = 5,
    ECardSkillType_addbuff_first = 6,
    ECardSkillType_dubao = 7,
    ECardSkillType_tushi_killgetskill = 8,
    ECardSkillType_addmonsterskillcd = 9,
    ECardSkillType_usemaxhp_attack = 10,
    ECardSkillType_clearbuff_zhengmian = 11,
    ECardSkillType_xiqu_mhp_addself = 12,
    ECardSkillType_attack_mnotdie_attackself = 13,
    ECardSkillType_ganran = 14,
    ECardSkillType_jinghua = 15,
    ECardSkillType_pojia = 16,
    ECardSkillType_dunji = 17,
    ECardSkillType_xianji = 18,
    ECardSkillType_addHPMPpoint = 19,
    ECardSkillType_zhuanhuan = 20,
    ECardSkillType_attack_xixue = 21,
    ECardSkillType_attack_mp_hp = 22,
    ECardSkillType_hpmin_addhp = 23,
    ECardSkillType_change_attack_defence = 24,
    ECardSkillType_defence_dec50 = 25,
    ECardSkillType_buffatt_new = 26,
    ECardSkillType_luolei = 27,
    ECardSkillType_addhp_all = 28,
};
