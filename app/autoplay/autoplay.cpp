/*
 * Plays the game by looking at which UI objects are active, choosing one path to tap and injecting
 * a pointer press and release on it. Player::Step is the engine's per-frame entry: it finishes the
 * tap under way, checks for the end, a stall or a timeout, and only then asks Decide for the next
 * tap. Decide answers open panels first, then the battle, stage select and the title. Install ties
 * this to the command line and to scripts, with the options shared through Current().
 */
#include "app/autoplay/autoplay.h"

#include <charconv>
#include <fstream>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "battle/run/battlelogic.h"
#include "battle/run/c_hero.h"
#include "battle/run/card_base.h"
#include "battle/run/hero_skill_slots.h"
#include "battle/run/run_events.h"
#include "config/data_manager.h"
#include "core/battle_funcion.h"
#include "engine/event_log.h"
#include "engine/hooks.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/runtime/driver.h"
#include "engine/time.h"
#include "save/game_data.h"
#include "save/map_data.h"

namespace autoplay {
namespace {

const std::string kUI = "UIRoot_uipkg/Camera/UIParent/";
const std::string kBattle = kUI + "BattleUI";
const std::string kTips = "UIRoot_uipkg/Camera/UITips/";
const std::string kSkill = kBattle + "/info/hero/info/skill";
constexpr double kRunLimit = 30 * 60;  // game seconds before a run is ended as "timeout"
constexpr double kStuckLimit = 120;    // seconds without anything happening before giving up
// With the press in frame 1 and the release in frame 2, frames 3 to 5 are waited out and frame 6
// decides again.
constexpr int kSettleFrames = 3;       // frames after a tap before the next decision

// The whole text must be a number: "12x" fails on the end pointer, "0" and "-3" on n < 1, and a
// value too large for int on the error code. On failure out keeps its old value.
bool ParsePositive(const std::string& v, int& out) {
    int n = 0;
    auto r = std::from_chars(v.data(), v.data() + v.size(), n);
    if (r.ec != std::errc() || r.ptr != v.data() + v.size() || n < 1) return false;
    out = n;
    return true;
}

// A path that is not found counts as inactive, so callers need no null check of their own.
bool Active(const std::string& path) {
    eng::GameObject* go = eng::GameObject::FindPath(path, true);
    return go && go->activeInHierarchy();
}

Battlelogic& B() {
    return Battlelogic::Instance();
}

bool Alive(const std::shared_ptr<CardBase>& c) {
    return c && !c->BDie();
}
bool LiveMonster(const std::shared_ptr<CardBase>& c) {
    return Alive(c) && c->Type == ECardType_Monster && !c->BRun;
}

// One of the slots with the best key; ties go to the game's random source.
int PickBest(const std::vector<int>& slots, const std::function<int64_t(int)>& key) {
    // Returns -1 for no slots. The first slot is taken through best.empty() and not by comparing
    // with bestKey, so negative keys work. Keys 5, 9, 9 for slots 0, 1, 2 leave {1, 2}, and only
    // such a tie draws a random number; a single best slot leaves the random sequence untouched.
    std::vector<int> best;
    int64_t bestKey = 0;
    for (int s : slots) {
        const int64_t k = key(s);
        if (best.empty() || k > bestKey) {
            best = {s};
            bestKey = k;
        } else if (k == bestKey) {
            best.push_back(s);
        }
    }
    if (best.empty()) return -1;
    if (best.size() == 1) return best[0];
    return best[static_cast<size_t>(BattleFuncion::GetRandom(0, static_cast<int32_t>(best.size()) - 1))];
}

// What the player does next: a path to tap, or nothing yet.
using Choice = std::optional<std::string>;

// One instance plays one run. It cycles through press, release, settle and decide, one stage per
// Step call, and keeps between frames what it has already tried on the open panel.
class Player {
  public:
    // A run already under way (a resumed one, say) is the run to play.
    explicit Player(int turns)
        : serialAtStart_(runevents::Serial() - (runevents::Serial() > 0 && !runevents::Ended() ? 1 : 0)),
          turns_(turns) {}

    eng::ExtraStep Step() {
        if (pressed_) {
            // The release goes to the stored press point, even if the target has moved since the
            // press.
            eng::Input::InjectPointer(eng::PointerEvent{eng::PointerPhase::Release, pressPoint_, 0});
            pressed_ = false;
            settle_ = kSettleFrames;
            return {};
        }
        if (settle_ > 0) {
            --settle_;
            return {};
        }
        const double now = eng::Time::time();
        // Progress is anything the event log notices; a tap that changes
        // nothing does not count, and neither does time frozen by the game.
        const double real = eng::Time::unscaledTime();
        const uint64_t events = eng::EventLog::Count();
        // The negative start value makes the first call set the clock, so time spent before this
        // player began is not held against it.
        if (lastProgress_ < 0 || events != lastEvents_) {
            lastProgress_ = real;
            lastEvents_ = events;
        }
        // Tested before the stall limit, so a run that has just finished is reported as done
        // however long the screen has been quiet.
        if (Done() || StoppedAtTurn()) return {true, 0, {}};
        if (real - lastProgress_ > kStuckLimit)
            return {false, kExitStuck,
                    "autoplay: nothing happened for " + std::to_string(int(kStuckLimit)) + " s (" + where_ +
                        ", last tap " + lastTap_ + ")"};
        // This gets game time while the stall check above uses unscaled time, so the two limits
        // run on different clocks.
        CheckTimeout(now);
        // A decision counts only once its tap lands: the memo of the panel
        // and the aim are put back when it does not.
        const auto saved = std::make_tuple(memoPanel_, memoName_, memoStep_, aim_, decisions_, skillTriedAt_);
        // Decide changes the saved members while it chooses, although no tap has happened yet.
        // where_ is not among them, so the stall message names the last place looked at.
        Choice c = Decide();
        if (!refused_.empty()) return {false, kExitRefused, refused_};
        auto target = c ? eng::ResolvePointerTarget(*c, true) : eng::PointerTarget{};
        if (!c || !target) {
            // Without this a covered shop offer would count as tried: the step would stay at 1 and
            // the next frame would move on to the second card. Put back to 0, the same card is
            // chosen again.
            std::tie(memoPanel_, memoName_, memoStep_, aim_, decisions_, skillTriedAt_) = saved;
            return {};  // nothing yet, or covered or moving in: try again next frame
        }
        // Only the press goes out now; the next Step call sends the release.
        eng::Input::InjectPointer(eng::PointerEvent{eng::PointerPhase::Press, target.point, 0});
        pressPoint_ = target.point;
        pressed_ = true;
        lastTap_ = *c;
        return {};
    }

  private:
    static constexpr int kExitStuck = 3;
    static constexpr int kExitRefused = 2;  // as a bad option
    std::string refused_;

    bool RunSeen() const { return runevents::Serial() > serialAtStart_; }
    bool Done() const {
        // The title as shown: the day fade over it has passed, so a
        // screenshot at the end is of a drawn title, not of the black cover.
        return RunSeen() && runevents::Ended() && Active(kUI + "LoginUI") && !Active(kBattle) &&
               !Active(kUI + "LoadingUI") && !Active(kTips + "ChangeDayEffectUI");
    }

    // The run has reached the asked turn and nothing is under way: the
    // battle waits for a card tap, no panel waits for an answer.
    bool StoppedAtTurn() {
        // A limit of 0 turns this stop off, so the run then ends only through Done.
        if (turns_ <= 0 || !RunSeen() || runevents::Ended() || runevents::Turns() < turns_) return false;
        if (!Active(kBattle) || Active(kSkill + "/playui") || B().battleState != EBattleState_Normal)
            return false;
        // An empty slot counts as not alive, so the row must be full as well as living.
        for (const auto& c : B().CardList)
            if (!Alive(c)) return false;
        // AnswerPanel moves the panel's step forward as it picks an answer. Here it is only asked
        // whether a panel waits, so the memo is put back and the real answer is not lost.
        const auto saved = std::make_tuple(memoPanel_, memoName_, memoStep_);
        const bool panel = AnswerPanel().has_value();
        std::tie(memoPanel_, memoName_, memoStep_) = saved;
        return !panel;
    }

    void CheckTimeout(double now) {
        if (!RunSeen() || runevents::Ended()) return;
        // The clock starts when this player first sees the run's serial, so a resumed run gets the
        // full limit from that moment.
        if (runevents::Serial() != timedSerial_) {
            timedSerial_ = runevents::Serial();
            runStart_ = now;
        }
        // The battle state test keeps ShowEnd from being called again in later frames once the
        // battle is in its end state.
        if (now - runStart_ < kRunLimit || B().battleState == EBattleState_End) return;
        eng::Log::Info("autoplay: the run is ended after 30 minutes of game time");
        // Set before ShowEnd, so the reason is already in place when the end is handled.
        runevents::SetEndReason("timeout");
        B().ShowEnd();
    }

    // Per panel object: how many of its steps were taken.
    int& Memo(const std::string& name) {
        // One panel is remembered at a time. A different object or name starts again at step 0,
        // and the returned reference is memoStep_ itself, so callers advance the step by writing
        // to it.
        eng::GameObject* go = eng::GameObject::FindPath(kUI + name, true);
        if (go != memoPanel_.get() || name != memoName_) {
            memoPanel_ = eng::Ref<eng::GameObject>(go);
            memoName_ = name;
            memoStep_ = 0;
        }
        return memoStep_;
    }

    // Both ends are included: 0 to 2 tries three paths.
    Choice FirstActive(const std::string& base, int from, int to) const {
        for (int i = from; i <= to; ++i) {
            const std::string p = base + std::to_string(i);
            if (Active(p)) return p;
        }
        return std::nullopt;
    }
    Choice FirstActiveChild(const std::string& path) const {
        eng::GameObject* go = eng::GameObject::FindPath(path, true);
        if (!go || !go->activeInHierarchy()) return std::nullopt;
        // The answer is a path built from the child's name, since Step resolves targets by path.
        eng::Transform* t = go->transform();
        for (int i = 0; i < t->childCount(); ++i) {
            eng::GameObject* c = t->GetChild(i)->gameObject();
            if (c->activeInHierarchy()) return path + "/" + c->name();
        }
        return std::nullopt;
    }
    static Choice If(const std::string& path) { return Active(path) ? Choice(path) : std::nullopt; }

    // The answer of the topmost panel that needs one, or none when no panel does.
    std::optional<Choice> AnswerPanel() {
        // The two optional layers differ. An outer value means a panel is open, even when the
        // inner Choice is empty because its button is not active yet; Decide then waits and does
        // not tap the screen beneath. The order of the tests is the priority among panels open
        // together.
        auto open = [](const std::string& n) { return Active(kUI + n); };
        auto p = [](const std::string& n, const std::string& sub) { return kUI + n + "/" + sub; };
        if (open("EndAdUI")) return If(p("EndAdUI", "ButtonCancle/Button"));
        if (open("MessageBoxUI")) {
            // Cancel is tried first, so a box that offers both is declined.
            if (auto c = If(p("MessageBoxUI", "ButtonCancle/Button"))) return c;
            if (auto c = If(p("MessageBoxUI", "ButtonOK/Button"))) return c;
            return If(p("MessageBoxUI", "ButtonConfim/Button"));
        }
        if (open("BattleEndUI")) return If(p("BattleEndUI", "info/btn/back"));
        if (open("CardInfoUI")) return If(p("CardInfoUI", "bg"));
        if (open("HeroStateUI")) return If(p("HeroStateUI", "info/btn/back"));
        if (open("GameSetUI")) return If(p("GameSetUI", "setting/closeButton"));
        for (const char* name : {"UpSkillUI", "TpSkillUI"}) {
            if (!open(name)) continue;
            // Successive taps go to the first active entry of the grid, then the button, then
            // "can". With no active entry the step stays 0 and "can" is tapped at once.
            int& step = Memo(name);
            if (step == 0)
                if (auto c = FirstActiveChild(p(name, "info/grid"))) {
                    step = 1;
                    return c;
                }
            if (step == 1) {
                // The step moves on even if the button is inactive, in which case "can" is taken
                // in the same call.
                step = 2;
                if (auto c = If(p(name, "info/Button"))) return c;
            }
            return If(p(name, "info/can"));
        }
        if (open("SeSkillUI")) {
            // The first offer and its confirm; when the slots are full the
            // confirm is refused, and the offer is skipped.
            int& step = Memo("SeSkillUI");
            // With no active offer the step stays 0 and the code falls through to the skip and
            // hide buttons.
            if (step == 0)
                if (auto c = FirstActive(p("SeSkillUI", "info/Grid/"), 0, 2)) {
                    step = 1;
                    return c;
                }
            if (step == 1)
                if (auto c = If(p("SeSkillUI", "info/btn"))) {
                    step = 2;
                    return c;
                }
            if (auto c = If(p("SeSkillUI", "info/tiaoguo"))) return c;
            return If(p("SeSkillUI", "info/hide"));
        }
        if (open("ShopUI")) {
            // Tries the offers in order; the first bought one ends the visit.
            int& step = Memo("ShopUI");
            // After a tap, step is one more than the index of the card tapped. With step 1, card 0
            // is looked at: if it is gone it was bought, and 4 ends the visit; if it is still
            // there the purchase did not happen and the loop goes on to card 1.
            if (step > 0 && step <= 3 && !Active(p("ShopUI", "info/card/" + std::to_string(step - 1))))
                step = 4;
            while (step < 3) {
                const std::string card = p("ShopUI", "info/card/" + std::to_string(step));
                // Advanced before the test, so inactive cards are passed over and no card is
                // tapped twice in a visit.
                ++step;
                if (Active(card)) return Choice(card);
            }
            // Past the range of the bought check above, so later calls go straight to closing.
            step = 4;
            if (auto c = If(p("ShopUI", "info/close"))) return c;
            return If(p("ShopUI", "info/hide"));
        }
        if (open("SeAttUI")) {
            // The button is looked for before the offers; an offer is tapped only while the button
            // is not active.
            if (auto c = If(p("SeAttUI", "info/btn"))) return c;
            return FirstActive(p("SeAttUI", "info/Grid/"), 0, 2);
        }
        if (open("RanSJUI")) {
            // An option the hero cannot pay for takes no tap: the next one.
            int& step = Memo("RanSJUI");
            // Items 0 to 4 get one tap each, and the background is the way out once they are used
            // up.
            while (step < 5) {
                const std::string item = p("RanSJUI", "info/Grid/" + std::to_string(step));
                ++step;
                if (Active(item)) return Choice(item);
            }
            return If(p("RanSJUI", "info/bg"));
        }
        if (open("DuchangUI")) {
            int& step = Memo("DuchangUI");
            // The button is tapped once per panel, then the panel is closed.
            if (step == 0 && Active(p("DuchangUI", "info/b/btn"))) {
                step = 1;
                return Choice(p("DuchangUI", "info/b/btn"));
            }
            return If(p("DuchangUI", "info/b/close"));
        }
        if (open("BossRUI")) return FirstActive(p("BossRUI", "info/Grid/"), 0, 2);
        // This is the outer empty value: no known panel is open, and Decide may look at the
        // screens.
        return std::nullopt;
    }

    Choice Decide() {
        // Panels come before the battle screen because both can be active at the same time.
        if (auto panel = AnswerPanel()) {
            where_ = "a panel";
            return *panel;
        }
        if (Active(kBattle)) {
            where_ = "the battle screen";
            return Fight();
        }
        if (Active(kUI + "StageUI")) {
            where_ = "stage select";
            return PickStage();
        }
        if (Active(kUI + "LoginUI") && !Active(kUI + "LoadingUI")) {
            where_ = "the title screen";
            // Starting again from here would begin a second run within the same OneRun.
            if (RunSeen()) return std::nullopt;  // the run is over: Done decides
            return Choice(kUI + "LoginUI/Grid/1");
        }
        where_ = "start-up";
        return std::nullopt;
    }

    Choice PickStage() {
        auto& s = Current();
        int stage = s.startStage;
        // Without --start-stage the first open row in table order is used. If there are no rows or
        // none is open, stage stays 0 and the player waits.
        if (stage <= 0) {
            if (auto rows = DataManager::Instance().GetStageData())
                for (const auto& row : *rows)
                    if (row && MapData::Instance().bStageOpen(row->Id())) {
                        stage = row->Id();
                        break;
                    }
        }
        if (s.startStage > 0) {
            // A stage asked for by ID is not replaced by another one. refused_ makes Step end with
            // the bad-option code and this text.
            const bool exists = DataManager::Instance().GetStageConfig(stage) != nullptr;
            if (!exists || !MapData::Instance().bStageOpen(stage)) {
                refused_ = "autoplay: --start-stage " + std::to_string(stage) +
                           (exists ? " is locked for this player" : " is not a stage of the game");
                return std::nullopt;
            }
        }
        if (stage <= 0) return std::nullopt;
        if (s.hero > 0) {
            auto& gd = GameData::Instance();
            // The hero is set before the stage is tapped, so the choice is in place when the run
            // starts. The warning flag is not rolled back after a failed tap, so retries do not
            // repeat the message.
            if (gd.BHaveHero(s.hero))
                gd.CurrentHeroID = s.hero;
            else if (!heroWarned_) {
                heroWarned_ = true;
                eng::Log::Warning("autoplay: hero " + std::to_string(s.hero) +
                                  " is not owned; playing the current hero");
            }
        }
        // The entries of the stage grid are found by stage ID as their object name.
        return Choice(kUI + "StageUI/info/scview/Grid/" + std::to_string(stage));
    }

    Choice Fight() {
        auto& b = B();
        const std::string skillUi = kSkill + "/playui";
        if (Active(skillUi)) {
            // The cast panel of a tapped slot: the aim, or close it.
            if (b.battleState == EBattleState_skillWait && aim_ >= 0) {
                const std::string a = skillUi + "/zd/t1/aim/" + std::to_string(aim_);
                aim_ = -1;
                if (Active(a)) return Choice(a);
            }
            return If(skillUi + "/bg");
        }
        if (b.battleState != EBattleState_Normal || !b.Hero) return std::nullopt;
        CHero& hero = *b.Hero;
        // These lists hold slot numbers from 0 to 2 in left to right order, so front() is the
        // leftmost match. A monster is in both monsters and cards.
        std::vector<int> potions, monsters, cards;
        for (int i = 0; i < 3; ++i) {
            const auto& c = b.CardList[static_cast<size_t>(i)];
            if (!Alive(c)) continue;
            // The stage's bottom takes no tap: the run ends when the row is all bottom.
            if (c->Type != ECardType_kong) cards.push_back(i);
            if (c->Type == ECardType_HP) potions.push_back(i);
            if (LiveMonster(c)) monsters.push_back(i);
        }
        auto card = [&](int i) { return kBattle + "/info/card/" + std::to_string(i); };
        auto hp = [&](int i) { return static_cast<int64_t>(b.CardList[static_cast<size_t>(i)]->HP); };
        // Step undoes this when the tap does not land, so the count covers landed decisions only.
        // Taps in the cast panel return earlier and are not counted.
        ++decisions_;
        // Doubling avoids rounding half of an odd maximum, and 64 bits keep the product from
        // overflowing. With a maximum of 15, HP 7 gives 14 < 15 and drinks; HP 8 gives 16 and does
        // not.
        if (!potions.empty() && static_cast<int64_t>(hero.HP) * 2 < static_cast<int64_t>(hero.MaxHp))
            return Choice(card(potions.front()));
        // A skill is not tried in two decisions running. If decision 5 tapped a skill, decision 6
        // taps a card and decision 7 may try a skill again, so a cast that keeps being closed
        // cannot hold up the run.
        if (!monsters.empty() && skillTriedAt_ != decisions_ - 1)
            if (auto slot = ReadySkill()) {
                skillTriedAt_ = decisions_;
                // Attack decides and HP breaks ties: attack 12 with HP 30 gives 12000030, above
                // attack 11 with HP 900 at 11000900. This order holds while HP stays below
                // 1000000.
                aim_ = PickBest(monsters, [&](int i) {
                    const auto& m = b.CardList[static_cast<size_t>(i)];
                    return static_cast<int64_t>(m->Attack) * 1000000 + m->HP;
                });
                return slot;
            }
        // The negated HP makes the lowest win: 8 and 3 become -8 and -3, and -3 is larger.
        if (!monsters.empty()) return Choice(card(PickBest(monsters, [&](int i) { return -hp(i); })));
        if (!cards.empty()) return Choice(card(cards.front()));
        for (int i = 0; i < 3; ++i)
            if (Alive(b.CardList[static_cast<size_t>(i)]))
                return Choice(card(i));  // an all-bottom row ends the run
        return std::nullopt;
    }

    // The slot of the first ready active skill aimed at an enemy.
    Choice ReadySkill() const {
        // Fight has already checked that there is a hero.
        CHero& hero = *B().Hero;
        if (!hero.slots) return std::nullopt;
        for (int i = 0; i < hero.SkillNum && i < static_cast<int>(hero.SkillList.size()); ++i) {
            const SkillData& s = hero.SkillList[static_cast<size_t>(i)];
            if (s.ID <= 0 || !s.Config || s.CD != 0) continue;
            if (s.Config->Cast_type() != 1 || s.Config->Cast_target_type() == 1) continue;
            // The cost is what the hero's slots report for this skill, not the raw figure from its
            // configuration.
            if (hero.MP < hero.slots->GetMPUse(s.Config->Mp())) continue;
            const std::string path = kSkill + "/grid/" + std::to_string(i) + "/s";
            if (Active(path)) return Choice(path);
        }
        return std::nullopt;
    }

    // A run is seen once the serial exceeds this. If run 4 is under way at construction the value
    // is 3 and that run counts at once; if run 4 has ended it is 4, and run 5 is awaited.
    int serialAtStart_;
    int turns_;
    int timedSerial_ = -1;
    double runStart_ = 0;
    double lastProgress_ = -1;
    uint64_t lastEvents_ = 0;
    bool pressed_ = false;
    eng::Vector2 pressPoint_;
    int settle_ = 0;
    std::string lastTap_;
    std::string where_ = "start-up";
    eng::Ref<eng::GameObject> memoPanel_;
    std::string memoName_;
    int memoStep_ = 0;
    int aim_ = -1;
    int64_t decisions_ = 0;
    // Far enough below zero that the very first decision, number 1, may already use a skill.
    int64_t skillTriedAt_ = -10;
    bool heroWarned_ = false;
};

}  // namespace

Settings& Current() {
    static Settings s;
    return s;
}

std::function<eng::ExtraStep()> OneRun(int turns) {
    // Copies of the returned function share one player, so the tap state is not split between
    // them. The run serial is read here, when the step is made, not at its first call.
    auto player = std::make_shared<Player>(turns);
    return [player] { return player->Step(); };
}

void Install() {
    using eng::ExtraOption;
    eng::AddExtraOption(ExtraOption{"--autoplay", false,
                                    "--autoplay          the game plays whole runs by itself",
                                    [](const std::string&) {
                                        Current().on = true;
                                        return std::string();
                                    }});
    eng::AddExtraOption(ExtraOption{"--autoplay-runs", true,
                                    "--autoplay-runs N   runs to autoplay (default 1)",
                                    [](const std::string& v) {
                                        if (!ParsePositive(v, Current().runs))
                                            return std::string("needs a whole number, 1 or more");
                                        Current().on = true;  // a number of runs is a request to play them
                                        return std::string();
                                    }});
    eng::AddExtraOption(ExtraOption{
        "--start-stage", true, "--start-stage ID    the stage autoplay starts", [](const std::string& v) {
            // This sets the stage without turning autoplay on; the hero option behaves the same
            // way.
            return ParsePositive(v, Current().startStage) ? std::string() : std::string("needs a stage id");
        }});
    eng::AddExtraOption(ExtraOption{
        "--hero", true, "--hero ID           the hero autoplay plays", [](const std::string& v) {
            return ParsePositive(v, Current().hero) ? std::string() : std::string("needs a hero id");
        }});
    eng::AddExtraOption(ExtraOption{
        "--dump-run", true, "--dump-run FILE     at exit, the run's state as JSON", [](const std::string& v) {
            if (v.empty()) return std::string("needs a file name");
            Current().dumpRun = v;
            return std::string();
        }});
    eng::ExtraCommand run;
    run.verb = "autoplay-run";
    run.usage = "autoplay-run";
    // Each autoplay-run line gets a fresh player, so nothing carries over from the run before.
    run.start = [](const std::vector<std::string>&) { return OneRun(); };
    eng::AddExtraCommand(std::move(run));
    eng::ExtraCommand toTurn;
    toTurn.verb = "autoplay-turns";
    // The one word asked for here is what check and start read as args[0].
    toTurn.words = 1;
    toTurn.usage = "autoplay-turns N";
    toTurn.check = [](const std::vector<std::string>& args) {
        int n = 0;
        return ParsePositive(args[0], n) ? std::string() : std::string("N needs a whole number, 1 or more");
    };
    toTurn.start = [](const std::vector<std::string>& args) {
        int n = 1;
        // Parsed again because check keeps no result.
        ParsePositive(args[0], n);
        return OneRun(n);
    };
    eng::AddExtraCommand(std::move(toTurn));
    eng::SetDefaultScript([]() -> std::optional<std::string> {
        if (!Current().on) return std::nullopt;
        std::string text;
        // With 2 runs the script is "autoplay-run", "autoplay-run", "quit", one per line. Without
        // autoplay no default script is given.
        for (int i = 0; i < Current().runs; ++i) text += "autoplay-run\n";
        return text + "quit\n";
    });
    eng::AddExitWork([]() -> std::string {
        const std::string& file = Current().dumpRun;
        // Without --dump-run nothing is written, and the empty result means success.
        if (file.empty()) return {};
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << runevents::RunState().dump(2) << "\n";
        // A full disk shows only when the buffered bytes go out.
        out.close();
        if (!out) return "cannot write the run's state to " + file;
        return {};
    });
}

}  // namespace autoplay
