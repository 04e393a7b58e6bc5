// One combat turn: the attacker's pre-attack effects, the damage of a hit,
// the plain attack, and the monsters' turn that ends the hero's round.
#include <algorithm>
#include <memory>

#include "battle/run/battlelogic.h"
#include "battle/run/battlelogic_detail.h"
#include "battle/run/c_hero.h"
#include "battle/run/card_base.h"
#include "battle/run/run_math.h"
#include "core/audio_tools.h"
#include "core/battle_funcion.h"
#include "ui/panel_manager.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"

namespace {

// The first live buff of a type on a card (null when none).
std::shared_ptr<Buff> BuffOf(const CardBase* c, int32_t type) {
    // A null card or a card without a buff manager yields null, so callers can pass an empty slot
    // or a missing hero without checking first.
    if (!c || !c->buffManager) return nullptr;
    auto b = c->buffManager->GetABuffbyType(type);
    return (b && !b->bremove) ? b : nullptr;
}

std::shared_ptr<Buff> AddBuffTo(CardBase* c, int32_t id, int32_t layer, CardBase* adder) {
    if (!c || !c->buffManager) return nullptr;
    return c->buffManager->AddBuff(id, layer, adder, 0);
}

// A buff without a config gives 0, which callers then pass on as the buff id.
int32_t Value3(const Buff& b) {
    return b.buffConfig ? b.buffConfig->Value3() : 0;
}

eng::Transform* ModelOf(const CardBase* c) {
    auto* go = c ? c->ModelTrans.get() : nullptr;
    return go ? go->transform() : nullptr;
}

bool IsMonster(const CardBase* c) {
    return c && c->Type == ECardType_Monster;
}

// Passing a null attacker marks damage nobody is credited with, as for thorns, lightning and
// self-inflicted costs.
void Hit(CardBase* target, int32_t value, CardBase* attacker, int32_t dtype = 0) {
    if (!target) return;
    target->DecHP(DamageResult(EDamageType::Normal, value, attacker), "", HeadTextColorType::DecHp, dtype);
}

}  // namespace

// This is not a pure query: it plays buff cues, uses up buff layers and may take mana, so call it
// once per hit and not for a preview. Defence comes off first, then flat bonuses add up in b, then
// the execute buff may override the sum.
int32_t Battlelogic::GetAttackDamage(CardBase* player, CardBase* target, int32_t pct, int32_t damagettype) {
    if (!player || !target) return 1;
    // The product is taken in 64 bits so a large Attack cannot overflow, and adding 0.5 rounds to
    // nearest: Attack 7 at 70 percent is 4.9, which becomes 5.
    int32_t base =
        runmath::Trunc(static_cast<float>(static_cast<int64_t>(pct) * player->Attack) * 0.01f + 0.5f);

    // Defense absorbs at most half the base, but armour layers come on top of that cap. With base
    // 9, Defense 6 and 8 armour layers, r is 4 + 8 = 12 and base drops to -3; later bonuses start
    // from there and the final max lifts the result to at least 1.
    if (damagettype == 0) {
        int32_t r = std::min(base / 2, target->Defense);
        if (auto armour = BuffOf(target, BuffType_linshihujia)) {
            runmath::AddTo(r, armour->Layer);
            armour->BuffTriggerSkillEff();
            armour->LayerDec(1);
        }
        base = runmath::Sub(base, r);
    }

    int32_t b = 0;
    // The bonus is a share of the full Attack, not of the value scaled by pct, and is truncated:
    // Attack 15 with buff value 30 adds 4.
    if (auto f = BuffOf(player, BuffType_lesshp_addDamage); f && player->GetHPBarValue() < 0.5f) {
        b = runmath::Trunc(static_cast<float>(static_cast<int64_t>(player->Attack) * f->GetBuffValue()) *
                           0.01f);
        f->BuffTriggerSkillEff();
    }
    // The layer count is read before one layer is spent, so 3 layers add 3 damage and leave 2.
    if (auto f = BuffOf(target, BuffType_liuxue)) {
        runmath::AddTo(b, f->Layer);
        f->BuffTriggerSkillEff();
        f->LayerDec(1);
    }
    // The gap of at least 3 guarantees a bonus of at least 1: MP 12 and HP 4 give 8 / 3 = 2. The
    // subtraction in the condition is 64-bit so extreme values cannot wrap.
    if (auto f = BuffOf(player, BuffType_mpmorehp_addskilldamage);
        f && player->MP >= 4 && static_cast<int64_t>(player->MP) - player->HP >= 3) {
        f->BuffTriggerSkillEff();
        const int32_t extra = runmath::Sub(player->MP, player->HP) / 3;
        runmath::AddTo(b, extra);
        // Mana is paid once per armed attack. Later hits of the same attack still get a bonus,
        // computed from the MP left after the payment.
        if (preshenqutype) {
            player->DecMP(extra, true);
            preshenqutype = false;
        }
    }
    if (auto f = BuffOf(player, BuffType_zengshang_adddamage)) {
        runmath::AddTo(b, f->Layer);
        f->BuffTriggerSkillEff();
        f->LayerDec(1);
    }
    // The bonus scales with the earlier hits on this same target and with the base after defence:
    // count 2, base 10 and value 16 give 3.2, rounded to 3. A result below 1 is raised to 1.
    if (auto f = BuffOf(player, BuffType_attack_sametarget_adddamage)) {
        const int32_t c = player->GetLastTargetNum(target);
        if (c > 0) {
            const int32_t e = runmath::Trunc(
                static_cast<float>(runmath::Mul(runmath::Mul(c, base), f->GetBuffValue())) * 0.01f + 0.5f);
            runmath::AddTo(b, std::max(e, 1));
            f->BuffTriggerSkillEff();
        }
    }
    int32_t damage = runmath::Add(base, b);
    // Below the HP percentage in the buff value, the computed damage is replaced by the target's
    // HP plus 10. Layers spent by the steps above stay spent.
    if (auto f = BuffOf(player, BuffType_zhansha);
        f && target->GetHPBarValue() * 100.0f < static_cast<float>(f->GetBuffValue())) {
        damage = runmath::Add(target->HP, 10);
        f->BuffTriggerSkillEff();
    }
    return std::max(damage, 1);
}

// Effects that come before the hit itself. The order matters: the target's defence is lowered
// first, so the lightning below already profits from it. An attack on oneself gets none of this.
void Battlelogic::AttackPreLogic(CardBase* player, CardBase* target) {
    if (!player || !target || target == player) return;
    // Keep both alive through the buff logic below.
    auto keepP = player->weak_from_this().lock();
    auto keepT = target->weak_from_this().lock();
    // Arms the single mana payment in GetAttackDamage. The lightning roll below calls that method
    // too, so it can be the one that pays.
    preshenqutype = true;

    if (auto f = BuffOf(player, BuffType_attack_decaimDef)) {
        target->ChangeAtt(2, -f->GetBuffValue());
        f->BuffTriggerSkillEff();
    }
    // The attacker passes on half its own poison without losing any: 5 layers give the target 2,
    // and a single layer still gives 1.
    if (BuffOf(player, BuffType_ganran)) {
        if (auto poison = BuffOf(player, BuffType_zhongdu)) {
            const int32_t layers = poison->Layer < 2 ? 1 : poison->Layer / 2;
            AddBuffTo(target, poison->BuffID, layers, player);
        }
    }
    // Above half HP the attacker pays a tenth of MaxHp, truncated, so 25 costs 2, and gains the
    // buff named by Value3 with the buff value as its layers.
    if (auto f = BuffOf(player, BuffType_shixue); f && player->GetHPBarValue() > 0.5f) {
        Hit(player, runmath::Trunc(static_cast<float>(player->MaxHp) * 0.1f), nullptr, 1);
        AddBuffTo(player, Value3(*f), f->GetBuffValue(), player);
        f->BuffTriggerSkillEff();
    }
    if (auto f = BuffOf(player, BuffType_attackpre_addmp)) {
        player->IncMP(f->GetBuffValue());
        f->BuffTriggerSkillEff();
    }
    // Several buffs of this type can be active together and each one applies, unlike the single
    // lookups around it. Entries already marked as removed are skipped.
    if (player->buffManager) {
        for (auto& f : player->buffManager->GetBuffbyType(BuffType_preattack_addbuff_target)) {
            if (!f || f->bremove) continue;
            AddBuffTo(target, Value3(*f), f->GetBuffValue(), player);
            f->BuffTriggerSkillEff();
        }
    }
    // A roll below 30 adds a strike of full attack damage shifted by a small random amount. It
    // lands only when above 3, yet the damage calculation has by then already used up its layers.
    if (auto f = BuffOf(player, BuffType_luolei); f && BattleFuncion::GetRandomPCT() < 30) {
        const int32_t d =
            runmath::Add(GetAttackDamage(player, target, 100, 0), BattleFuncion::GetRandom(-2, 2));
        if (d > 3) {
            Hit(target, d, nullptr);
            f->BuffTriggerSkillEff();
            BattleFuncion::ShowEffect("kz_leiji_effectpkg", ModelOf(target), eng::Vector3(0, 0, 0), 2.0f);
            AudioTools::PlaySound("kz_shandian_soundpkg", 0.6f, false);
        }
    }
    if (auto f = BuffOf(player, BuffType_dukang)) {
        AddBuffTo(target, 101, 1, player);
        f->BuffTriggerSkillEff();
    }
    // The strength is drawn between a quarter and a third of Attack, with a floor of 2, so Attack
    // 12 uses the bounds 3 and 4. The roll thresholds are cumulative: 39 still gives 101, 40 gives
    // 107, 80 gives two layers of 103 and 85 gives one.
    if (auto f = BuffOf(player, BuffType_zhoushushi)) {
        f->BuffTriggerSkillEff();
        const int32_t n = BattleFuncion::GetRandom(player->Attack / 4, player->Attack / 3);
        const int32_t L = n > 2 ? n : 2;
        const int32_t r = BattleFuncion::GetRandomPCT();
        if (r <= 39)
            AddBuffTo(target, 101, L, player);
        else if (r <= 79)
            AddBuffTo(target, 107, L, player);
        else if (r <= 84)
            AddBuffTo(target, 103, 2, player);
        else
            AddBuffTo(target, 103, 1, player);
    }
    // Here the defender's buff acts on the attacker, who receives one layer of the buff named by
    // Value3.
    if (auto f = BuffOf(target, BuffType_jinliao)) {
        f->BuffTriggerSkillEff();
        if (auto added = AddBuffTo(player, Value3(*f), 1, nullptr)) added->bNew = false;
    }
    // Gold gains and per-attack costs apply to the hero alone. A cost with Value1 of 2 is taken
    // from HP, any other from MP.
    if (player->BHero) {
        if (auto f = BuffOf(player, BuffType_attackmonster_addgold)) {
            AddAndUpdateGold(f->GetBuffValue());
            f->BuffTriggerSkillEff();
        }
        if (player->buffManager) {
            for (auto& f : player->buffManager->GetBuffbyType(BuffType_attackpre_dechpormp)) {
                if (!f || f->bremove || !f->buffConfig) continue;
                if (f->buffConfig->Value1() == 2)
                    Hit(player, f->buffConfig->Value2(), nullptr);
                else
                    player->DecMP(f->buffConfig->Value2(), true);
            }
        }
    }
}

// Thorns of a monster struck by the hero. The opposite case, the hero's thorns against attacking
// monsters, is handled in MonsterPlayAttack.
void Battlelogic::heroAttackM(CardBase* target) {
    if (!Hero) return;
    if (auto f = BuffOf(target, BuffType_fanshangjia)) Hit(Hero.get(), f->GetBuffValue(), nullptr);
}

void Battlelogic::Attack(CardBase* player, CardBase* target) {
    if (!player || !target) return;
    auto keep = target->weak_from_this().lock();
    // Splits the attack into SkillLevel + 1 weaker hits, never below 30 percent each: level 2 with
    // buff value 40 makes three hits of 60 percent. Damage is computed afresh for each hit, so
    // buffs that lose a layer per hit fade during the series.
    if (auto f = BuffOf(player, BuffType_normalskill_addtimes_decdamage); f && player->MP > 1) {
        if (Hero) Hero->DecMP(2, true);
        const int32_t hits = runmath::Add(f->SkillLevel, 1);
        const int32_t pct = std::max(100 - f->GetBuffValue(), 30);
        for (int32_t k = 0; k < hits; ++k) {
            // The first hit is skipped here; the following ones are offset upwards by 30 more each
            // time.
            if (k > 0) target->ShowMonsterNormallAttacked(eng::Vector3(0, 30.0f * static_cast<float>(k), 0));
            Hit(target, GetAttackDamage(player, target, pct, 0), player);
        }
        f->BuffTriggerSkillEff();
        return;
    }
    Hit(target, GetAttackDamage(player, target, 100, 0), player);
}

void Battlelogic::RemoveDeadCard(int32_t index) {
    // The local pointer keeps the old card alive while its slot is refilled. Loot and boss bar
    // read that card, so they come before the replacement. The index must be 0 to 2.
    auto card = CardList[static_cast<size_t>(index)];
    if (!card) return;
    CreateCardLoot(card.get());
    AddAndUpdateBossBar(card.get());
    CreateNewCard(index);
}

// Closes the hero's round. Monsters answer first, then dead and fled ones are replaced, then the
// hero's cooldowns and buffs advance. The death check comes last, so its longer wait overrides the
// one set before it.
void Battlelogic::HeroPlaySkillBack(CardSkillBase* skill) {
    MonsterPlayAttack();

    bool replaced = false;
    bool monsterRemains = false;
    // A killed monster pays loot and moves the boss bar, while one that ran away is merely
    // replaced. Replacements do not count towards monsterRemains.
    for (int32_t i = 0; i < 3; ++i) {
        auto c = CardList[static_cast<size_t>(i)];
        if (!IsMonster(c.get())) continue;
        if (c->BDie()) {
            RemoveDeadCard(i);
            replaced = true;
        } else if (c->BRun) {
            CreateNewCard(i);
            replaced = true;
        } else {
            monsterRemains = true;
        }
    }

    if (Hero) {
        Hero->UpdateSkillCD(skill, 0);
        if (Hero->buffManager) Hero->buffManager->UpdateRound();
    }

    // A non-null buff implies a hero, which is why f is tested before Hero->MP. The 5 mana are
    // charged once after the loop, however many monsters were hit.
    if (auto f = BuffOf(Hero.get(), BuffType_roundend_usemp_damage_pifeng);
        monsterRemains && f && Hero->MP >= 5) {
        f->BuffTriggerSkillEff();
        const int32_t v = f->GetBuffValue();
        for (int32_t i = 0; i < 3; ++i) {
            auto c = CardList[static_cast<size_t>(i)];
            if (!IsMonster(c.get()) || c->BDie() || c->BRun) continue;
            Hit(c.get(), v, nullptr);
            if (c->BDie()) {
                RemoveDeadCard(i);
                replaced = true;
            }
        }
        Hero->DecMP(5, true);
    }

    if (replaced && BuffOf(Hero.get(), BuffType_zhoushushi)) SpreadDots();

    // Replacing a card calls for a longer pause before the next input.
    ChangeState(EBattleState_Wait, replaced ? 0.6f : 0.2f);

    if (auto f = BuffOf(Hero.get(), BuffType_xifashi)) {
        // The thresholds are cumulative: a roll of 14 gives 104, 49 gives 105, 79 gives 102 and 80
        // gives 108.
        const int32_t r = BattleFuncion::GetRandomPCT();
        const int32_t id = r < 15 ? 104 : r < 50 ? 105 : r < 80 ? 102 : 108;
        AddBuffTo(Hero.get(), id, 1, Hero.get());
        f->BuffTriggerSkillEff();
    }

    // The wait of 2 s is longer than the 1 s delay before the death step. The delay belongs to
    // this run and does nothing once another has started.
    if (Hero && Hero->HP <= 0) {
        BAutoAttackNormal = false;
        ChangeState(EBattleState_Wait, 2.0f);
        After(1.0f, [this] { HeroDeathStep(); });
    }
}

void Battlelogic::HeroDeathStep() {
    if (!Hero) return;
    // An id of 0 means no sound is playing. It is stopped before the revive check, so a revived
    // hero also starts without it.
    if (CHero::XintiaoSoundID > 0) {
        AudioTools::StopSound(CHero::XintiaoSoundID);
        CHero::XintiaoSoundID = 0;
    }
    if (!Hero->GotoDie()) return;  // a revive buff brought the hero back
    if (BEndAD) {
        ShowEnd();
        return;
    }
    GetBattleScreen()->OpenEndAd();
}

// Damage over time of the dead spreads to the living (the curse-spell buff).
void Battlelogic::SpreadDots() {
    const int32_t atk = Hero ? Hero->Attack : 0;
    // Moves layers instead of copying them, so the dead card has fewer left for the next living
    // one. The amount is rolled between a third and the whole stack and rolled again when too high
    // for the hero's Attack: at Attack 10, a roll of 8 or more is redrawn from 5 to 10, or for
    // BuffType_zuzou a roll above 5 from 3 to 5. At least 1 layer moves.
    auto spread = [&](CardBase* dead, CardBase* alive, int32_t type) {
        auto f = BuffOf(dead, type);
        if (!f || f->Layer <= 0) return;
        const int32_t L = f->Layer;
        int32_t n = BattleFuncion::GetRandom(L / 3, L);
        if (type == BuffType_zuzou) {
            if (n > atk / 2) n = BattleFuncion::GetRandom(atk / 3, atk / 2);
        } else if (n >= atk - 2) {
            n = BattleFuncion::GetRandom(atk / 2, atk);
        }
        n = std::max(n, 1);
        const int32_t id = f->BuffID;
        f->LayerDec(n);
        AddBuffTo(alive, id, n, nullptr);
    };
    for (int32_t d = 0; d < 3; ++d) {
        auto dead = CardList[static_cast<size_t>(d)];
        if (!IsMonster(dead.get()) || !dead->BDie()) continue;
        if (!BuffOf(dead.get(), BuffType_zhongdu) && !BuffOf(dead.get(), BuffType_liuxue) &&
            !BuffOf(dead.get(), BuffType_zuzou))
            continue;
        // Any living monster in the row can receive layers, not just the adjacent one.
        for (int32_t a = 0; a < 3; ++a) {
            auto alive = CardList[static_cast<size_t>(a)];
            if (a == d || !IsMonster(alive.get()) || alive->BDie()) continue;
            spread(dead.get(), alive.get(), BuffType_zhongdu);
            spread(dead.get(), alive.get(), BuffType_liuxue);
            spread(dead.get(), alive.get(), BuffType_zuzou);
        }
    }
}

// Monsters act in slot order. The hero's buffs, including the thorns value, are read once up
// front, so they hold for the whole pass even if one ends midway.
void Battlelogic::MonsterPlayAttack() {
    CHero* hero = Hero.get();
    if (!hero) return;
    auto keepHero = Hero;
    auto firstFalse = BuffOf(hero, BuffType_monster_first_fanji_false);
    auto attackSelf = BuffOf(hero, BuffType_monster_attack_self);
    if (attackSelf) attackSelf->BuffTriggerSkillEff();
    const auto thornsBuff = BuffOf(hero, BuffType_fanshangjia);
    const int32_t thorns = thornsBuff ? thornsBuff->GetBuffValue() : 0;

    bool wake = false;
    for (int32_t i = 0; i < 3; ++i) {
        auto m = CardList[static_cast<size_t>(i)];
        if (!IsMonster(m.get())) continue;
        // Runs before the death check below, so a monster that dies from it no longer attacks. It
        // also runs for monsters that are not attacking yet, unlike UpdateRound.
        if (m->buffManager) m->buffManager->UpdateRoundPre();
        if (m->BMonsterAttack) {
            if (!m->BDie()) {
                // This continue leaves the whole iteration, so the monster's UpdateRound and gold
                // theft are skipped as well.
                if (m->MonsterType == EMonsterType_bianfu && CHeroID == 5) continue;
                if (BuffOf(m.get(), BuffType_monster_attacked_jihuoother)) wake = true;
                // The first counterattack of each monster is dropped and its flag cleared, so it
                // strikes normally in the next round.
                if (firstFalse && m->bFirstAttacked) {
                    m->bFirstAttacked = false;
                    firstFalse->BuffTriggerSkillEff();
                } else {
                    m->AttackEff();
                    AttackPreLogic(m.get(), hero);
                    MonsterPlaySkill(m.get());
                    m->bFirstAttacked = false;
                    // Hurting itself comes in addition to the monster's action against the hero,
                    // and thorns follow even if that action was a skill.
                    if (attackSelf) Attack(m.get(), m.get());
                    if (thorns > 0) Hit(m.get(), thorns, nullptr);
                }
            }
            if (m->buffManager) m->buffManager->UpdateRound();
        }
        if (m->BDie()) continue;
        // Theft does not need BMonsterAttack, so idle monsters steal too. The left neighbour is
        // tried before the right and the break limits it to one theft per turn. Cards with the
        // same ID are not robbed.
        if (auto thief = BuffOf(m.get(), BuffType_monster_stealgold)) {
            for (int32_t j : {i - 1, i + 1}) {
                if (j < 0 || j > 2) continue;
                auto n = CardList[static_cast<size_t>(j)];
                if (!IsMonster(n.get()) || n->ID == m->ID || n->Gold <= 0) continue;
                BattleFuncion::ShowEffect(
                    j > i ? "kz_jinkuang_toudaor_effectpkg" : "kz_jinkuang_toudaol_effectpkg",
                    ModelOf(n.get()), eng::Vector3(0, 0, 0), 1.0f);
                const int32_t g = BattleFuncion::GetRandom(2, 4);
                n->Gold = std::max(n->Gold - g, 0);
                runmath::AddTo(m->Gold, g);
                thief->BuffTriggerSkillEff();
                break;
            }
        }
    }
    // Done after the loop so that waking the others cannot change who acts during this pass.
    if (wake) {
        for (auto& c : CardList)
            if (IsMonster(c.get()) && !c->BDie()) c->MonsterAttacked();
    }
}

// Casts the first active skill that is ready, at most one per turn, and falls back to a plain
// attack on the hero. The value 0 in cast means nothing was cast, so skill ids must not be 0.
void Battlelogic::MonsterPlaySkill(CardBase* m) {
    if (!m) return;
    int32_t cast = 0;
    for (size_t k = 0; k < m->SkillList.size(); ++k) {
        SkillData& s = battledetail::SkillAt(m->SkillList, k);
        if (s.CastType == ECast_Active && s.CD == 0) {
            // The cooldown is written through the reference into the monster's own list, before
            // the effect runs.
            s.CD = s.MaxCD;
            MonsterPlaySkillEff(m, s);
            m->BuffTriggerSkillEff(s.ID);
            cast = s.ID;
            break;
        }
    }
    // Cooldowns advance on turns without a cast too; the id of the skill just used is passed
    // along.
    if (!m->SkillList.empty()) m->UpdateSkillCD(nullptr, cast);
    if (cast == 0) Attack(m, Hero.get());
}

void Battlelogic::MonsterPlaySkillEff(CardBase* m, SkillData& sdata) {
    const auto& cfg = sdata.Config;
    const int32_t targetType = cfg ? cfg->Cast_target_type() : 0;
    // Type 1 targets the caster and every other value, including a missing config, the hero. The
    // effect on the hero's model is shown for type 2 alone.
    CardBase* target = targetType == 1 ? m : static_cast<CardBase*>(Hero.get());
    if (cfg && !cfg->Skill_effect().empty() && targetType == 2)
        BattleFuncion::ShowEffect(cfg->Skill_effect(), ModelOf(Hero.get()), eng::Vector3(0, 0, 0), 1.0f);
    if (castMonsterSkill) castMonsterSkill(m, sdata, target);
}

// --- potion explosion (long press) ---------------------------------------------

void battledetail::PotionExplosion(Battlelogic& b, int index) {
    auto potion = b.CardList[static_cast<size_t>(index)];
    auto f = BuffOf(b.Hero.get(), BuffType_yaoshui_baozha);
    if (!potion || !f) return;
    f->BuffTriggerSkillEff();
    // The buff value is a percentage of the potion's Value, truncated: 50 percent of 7 deals 3 to
    // each living monster.
    const int32_t d =
        runmath::Trunc(static_cast<float>(f->GetBuffValue()) * 0.01f * static_cast<float>(potion->Value));
    eng::Transform* slot = potion->CardTrans.get() ? potion->CardTrans->transform() : nullptr;
    eng::Transform* anchor = slot ? slot->Find("info/effect") : nullptr;
    BattleFuncion::ShowEffect("kz_yaoping_baozha_effectpkg", anchor, eng::Vector3(0, 0, 0), 2.0f);
    for (auto& c : b.CardList) {
        if (!IsMonster(c.get()) || c->BDie()) continue;
        c->DecHP(DamageResult(EDamageType::Normal, d, nullptr), "kz_yaoping_shouji_effectpkg",
                 HeadTextColorType::DecHp, 0);
    }
    // Zero HP marks the potion as used up, so the delayed sweep removes it together with the
    // monsters it killed. Its picture is cleared right away instead of after the delay.
    potion->HP = 0;
    if (auto* h = b.host.get(); h && potion->ModelTrans.get()) h->SetUITexture(potion->ModelTrans.get(), "");
    b.ExplosionAftermath();
}

// Cards are checked when the delay fires, not when it is set, and without regard to type, so
// potions are swept as well. The 0.8 s wait is longer than the 0.4 s delay, leaving time for the
// replacements.
void Battlelogic::ExplosionAftermath() {
    After(0.4f, [this] {
        for (int32_t i = 0; i < 3; ++i) {
            auto c = CardList[static_cast<size_t>(i)];
            if (c && c->BDie()) RemoveDeadCard(i);
        }
    });
    ChangeState(EBattleState_Wait, 0.8f);
}
