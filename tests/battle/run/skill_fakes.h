/*
 * Stands in for the cards and the run that skill code talks to, so that casts can be tested on
 * plain numbers. The fake card applies changes to its public fields and records hits and cues,
 * while the fake run hands out a row of three and notes what the skill code asks of it. Rows
 * written as SkillRow are turned into config objects and parsed into the skill table. The fixture
 * ties these together: it points the run at its cards and slots, installs it as the current run,
 * and takes it out again before they go.
 */
#pragma once
// Fakes for the skill code: a card with plain numbers and a buff list, a run
// with a row of three, and a way to put skill rows into the table.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/run/hero_skill_slots.h"
#include "battle/run/skill_seams.h"
#include "config/data_manager.h"
#include "config/thrift_serialize.h"
#include "core/audio_tools.h"
#include "tests/support/reset.h"

// `adder` is a plain pointer used for comparing who put the buff on; the card it points to must
// outlive the buff.
struct FakeBuff {
    int id = 0;
    int type = 0;
    int layers = 0;
    int value1 = 0, value2 = 0, SkillLevel = 0;
    const SkillCard* adder = nullptr;
    int skillId = 0;
    bool shown = true;
};

class FakeCard : public SkillCard {
  public:
    bool hero = false;
    bool monster = true;
    // The defaults keep sums easy: attack 10 makes 100 % a hit of 10, and 100 hp makes hp and
    // percent the same number. With maxMp 0 a card has no magic and cannot gain any.
    int hp = 100, maxHp = 100, mp = 0, maxMp = 0, attack = 10, defense = 0, baseAtk = 10, baseDef = 0;
    std::array<int, 6> addAtt{};
    std::array<int, 6> changed{};  // sum of ChangeAtt by index
    bool firstAttacked = true;
    std::vector<SkillData> skills;
    std::vector<FakeBuff> buffs;
    std::vector<SkillHit> hits;
    std::vector<int> cues;
    // A buff id not listed here is added with type 0, so lookups by its real type will not find
    // it.
    std::map<int, int> buffTypeOf;  // buff id -> type, for AddBuff
    HeroSkillSlots* slots = nullptr;
    int woke = 0;
    bool jinghua = false;

    bool IsHero() const override { return hero; }
    bool IsMonster() const override { return monster; }
    int HP() const override { return hp; }
    int MaxHp() const override { return maxHp; }
    int MP() const override { return mp; }
    int MaxMp() const override { return maxMp; }
    int Attack() const override { return attack; }
    int Defense() const override { return defense; }
    int baseAttack() const override { return baseAtk; }
    int baseDefence() const override { return baseDef; }
    int GetAddAtt(int i) const override { return addAtt[i]; }
    void SetAddAtt(int i, int v) override { addAtt[i] = v; }
    // Rebuilds attack and defence from base plus added values, so numbers a test wrote straight
    // into `attack` or `defense` are lost unless the base was set too.
    void UpdateAtt() override {
        attack = baseAtk + addAtt[1];
        defense = baseDef + addAtt[2];
    }
    // Notes the change for any index, but applies it to defence alone; other values are checked
    // through `changed`.
    void ChangeAtt(int i, int v) override {
        changed[i] += v;
        if (i == 2) defense += v;
    }
    bool bFirstAttacked() const override { return firstAttacked; }
    // The hit is stored with its full value even when it exceeds the hit points left, while hp
    // stops at 0.
    void DecHP(const SkillHit& h) override {
        hits.push_back(h);
        hp = std::max(0, hp - h.value);
    }
    void IncHP(int v, const std::string&) override { hp = std::min(maxHp, hp + v); }
    void IncMP(int v) override { mp = std::min(maxMp, mp + v); }
    void DecMP(int v, bool) override { mp = std::max(0, mp - v); }
    // With slots attached, the card shares the list inside them, so a skill learned there is seen
    // here at once.
    std::vector<SkillData>& Skills() override { return slots ? slots->SkillList : skills; }
    HeroSkillSlots* Slots() override { return slots; }

    const FakeBuff* ByType(int t) const {
        for (auto& b : buffs)
            if (b.type == t) return &b;
        return nullptr;
    }
    FakeBuff* ById(int id) {
        for (auto& b : buffs)
            if (b.id == id) return &b;
        return nullptr;
    }
    bool HasBuffType(int t) const override { return ByType(t) != nullptr; }
    // Strength is value1 + value2 x SkillLevel, for example 5 + 2 x 3 = 11, taken from the first
    // buff of that type and 0 without one.
    int BuffStrength(int t) const override {
        auto* b = ByType(t);
        return b ? b->value1 + b->value2 * b->SkillLevel : 0;
    }
    void BuffCue(int t) override { cues.push_back(t); }
    int BuffIdOfType(int t) const override {
        auto* b = ByType(t);
        return b ? b->id : 0;
    }
    bool HasBuff(int id) const override { return const_cast<FakeCard*>(this)->ById(id) != nullptr; }
    int BuffLayers(int id) const override {
        auto* b = const_cast<FakeCard*>(this)->ById(id);
        return b ? b->layers : 0;
    }
    void SetBuffSkillLevel(int id, int level) override {
        if (auto* b = ById(id)) b->SkillLevel = level;
    }
    void AddBuff(int id, int layers, SkillCard* adder, int skillId) override {
        // Adding a buff the card already has stacks the layers and keeps the first adder and skill
        // id: 2 layers plus 3 give one entry with 5.
        if (auto* b = ById(id)) {
            b->layers += layers;
            return;
        }
        FakeBuff b;
        b.id = id;
        // count() comes first because operator[] would insert an entry for an unknown id.
        b.type = buffTypeOf.count(id) ? buffTypeOf[id] : 0;
        b.layers = layers;
        b.adder = adder;
        b.skillId = skillId;
        buffs.push_back(b);
    }
    void RemoveBuff(int id) override {
        std::erase_if(buffs, [&](const FakeBuff& b) { return b.id == id; });
    }
    bool ClearShownBuffsNotFrom(const SkillCard* adder) override {
        // erase_if returns how many buffs went, so the result tells whether anything was cleared.
        return std::erase_if(buffs, [&](const FakeBuff& b) { return b.shown && b.adder != adder; }) > 0;
    }
    void Jinghua() override { jinghua = true; }
    void MonsterAttacked() override { woke++; }
};

class FakeRun : public SkillRun {
  public:
    std::vector<SkillCard*> row{nullptr, nullptr, nullptr};
    SkillRunState state = SkillRunState::Normal;
    std::vector<std::pair<SkillRunState, float>> changes;
    std::vector<CardSkillBase*> ended;
    int refreshes = 0, gold = 0, choiceBacks = 0, thorns = 0;
    std::vector<bool> delStates;
    bool autoAttack = true;
    std::vector<int> notUse;
    HeroSkillSlots* slots = nullptr;

    // Damage: attack x pct / 100, truncated.
    int GetAttackDamage(SkillCard* a, SkillCard*, int pct, int) override { return a->Attack() * pct / 100; }
    std::vector<SkillCard*> RowCards() override { return row; }
    SkillRunState State() const override { return state; }
    // The new state takes effect at once; the wait time is recorded and not counted down.
    void ChangeState(SkillRunState s, float w) override {
        state = s;
        changes.emplace_back(s, w);
    }
    void AttackPreLogic(SkillCard*, SkillCard*) override {}
    void HeroAttackM(SkillCard*) override { thorns++; }
    void HeroPlaySkillBack(CardSkillBase* s) override { ended.push_back(s); }
    void RefreshAllCard() override {
        refreshes++;
        // A refresh leaves the run in Wait, and it stays there until a test or a ChangeState call
        // moves it on.
        state = SkillRunState::Wait;
    }
    void AddAndUpdateGold(int n) override { gold += n; }
    void CardChoiceBack() override { choiceBacks++; }
    void SetSkillDelState(bool on) override { delStates.push_back(on); }
    void SetBAutoAttackNormal(bool on) override { autoAttack = on; }
    const std::vector<int>& skillnotUseList() const override { return notUse; }
    HeroSkillSlots* HeroSlots() override { return slots; }
};

// One skill row; fields not given are neutral.
struct SkillRow {
    int id;
    int cast_type = 1;
    int target = 2;
    // Parallel lists with one entry per effect: index 0 of each describes the first effect. `type`
    // sets the number of effects.
    std::vector<int> type = {}, targets = {}, v1 = {}, v2 = {}, v3 = {}, add = {};
    int maxlevel = 5, maxcd = 0, mp = 0, quality = 1, profession = 0, btp = 0, sceneskill = 0;
    std::string name = "技能";
};

inline std::shared_ptr<SkillConfig> MakeSkill(const SkillRow& r) {
    auto c = std::make_shared<SkillConfig>();
    c->SetId(r.id);
    c->SetName(r.name + std::to_string(r.id));
    c->SetDescribe("描述s1");
    c->SetIcon("skill_" + std::to_string(r.id));
    c->SetCast_type(r.cast_type);
    c->SetCast_target_type(r.target);
    auto fill = [&](const std::vector<int>& v) {
        std::vector<int> out = v;
        // Brings every list to the length of `type`. With two types and v1 {100}, the result is
        // {100, 0}, so short rows never leave an effect without a value; longer lists are cut.
        out.resize(r.type.size(), 0);
        return out;
    };
    c->SetSkill_type(r.type);
    c->SetSkill_target_list(fill(r.targets));
    c->SetSkill_value1(fill(r.v1));
    c->SetSkill_value2(fill(r.v2));
    c->SetSkill_value3(fill(r.v3));
    c->SetSkill_leveladd(fill(r.add));
    c->SetMaxlevel(r.maxlevel);
    c->SetMaxcd(r.maxcd);
    c->SetMp(r.mp);
    c->SetQuality(r.quality);
    c->SetDamagetype(0);
    c->SetSceneskill(r.sceneskill);
    c->SetProfession(r.profession);
    c->SetBtp(r.btp);
    return c;
}

inline void LoadSkills(const std::vector<SkillRow>& rows) {
    std::vector<std::shared_ptr<SkillConfig>> data;
    for (const auto& r : rows) data.push_back(MakeSkill(r));
    SkillConfigTable t(std::move(data));
    // Rows go through serialised bytes and the table's parser instead of being set directly, so
    // the tests read what the config code really loads.
    auto bytes = Communication::ThriftSerialize::Serialize(&t);
    // ASSERT needs a void function, and a failure returns from this one alone.
    ASSERT_TRUE(bytes.has_value());
    ASSERT_TRUE(DataManager::Instance().ParseLoadedTxt("SkillConfig_txtpkg", &*bytes));
}

// A fresh process, a run with a hero and three monsters.
class SkillTest : public FreshProcessTest {
  protected:
    FakeRun run;
    FakeCard heroCard;
    std::unique_ptr<HeroSkillSlots> slots;
    FakeCard m[3];

    void SetUp() override {
        FreshProcessTest::SetUp();
        // The main scene's sound players: skills play their sounds.
        AudioTools::CreateSceneObject();
        heroCard.hero = true;
        heroCard.monster = false;
        heroCard.maxMp = heroCard.mp = 100;
        slots = std::make_unique<HeroSkillSlots>(&heroCard);
        heroCard.slots = slots.get();
        run.slots = slots.get();
        // The row holds plain pointers into `m`, so a test that changes a card changes what the
        // run hands out.
        for (int i = 0; i < 3; ++i) run.row[i] = &m[i];
        // The empty owner makes this shared pointer refer to `run` without ever deleting it.
        SetSkillRun(std::shared_ptr<SkillRun>(std::shared_ptr<void>(), &run));  // the fixture owns it
    }
    void TearDown() override {
        // The run is taken out first, because it points at the slots and cards that go away next.
        SetSkillRun(nullptr);
        slots.reset();
        FreshProcessTest::TearDown();
    }
};
