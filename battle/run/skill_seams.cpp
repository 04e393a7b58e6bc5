/*
 * Keeps the skills' current run behind one eng::Seam, with a run that does nothing as its
 * fallback. Both accessors go through the same seam type, so they share one stored run.
 */
#include "battle/run/skill_seams.h"

#include "engine/seam.h"

namespace {

// Answers for when no run is on: nothing happens, nothing is in the row.
class IdleSkillRun : public SkillRun {
  public:
    int GetAttackDamage(SkillCard*, SkillCard*, int, int) override { return 0; }
    std::vector<SkillCard*> RowCards() override { return {}; }
    // Other equals none of the four named states, so a check for one of them fails here.
    SkillRunState State() const override { return SkillRunState::Other; }
    void ChangeState(SkillRunState, float) override {}
    void AttackPreLogic(SkillCard*, SkillCard*) override {}
    void HeroAttackM(SkillCard*) override {}
    void HeroPlaySkillBack(CardSkillBase*) override {}
    void RefreshAllCard() override {}
    void AddAndUpdateGold(int) override {}
    void CardChoiceBack() override {}
    void SetSkillDelState(bool) override {}
    void SetBAutoAttackNormal(bool) override {}
    // The interface returns a reference, so the empty list has to be a member; a local one would
    // dangle.
    const std::vector<int>& skillnotUseList() const override { return empty_; }
    HeroSkillSlots* HeroSlots() override { return nullptr; }

  private:
    std::vector<int> empty_;
};

using SkillRunSeam = eng::Seam<SkillRun, IdleSkillRun>;

}  // namespace

std::shared_ptr<SkillRun> GetSkillRun() {
    return SkillRunSeam::Get();
}
void SetSkillRun(std::shared_ptr<SkillRun> run) {
    SkillRunSeam::Set(std::move(run));
}
