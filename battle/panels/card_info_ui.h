#pragma once
// Read-only details of one row card (a long press opens it): name, picture
// and description; for a monster its stats, shown buffs and skills.
#include <memory>
#include <string>

#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class CardBase;
class Buff;

class CardInfoUI : public UILogicBase, public Singleton<CardInfoUI> {
  public:
    CardInfoUI() = default;

    std::shared_ptr<CardBase> card;

    void Open(std::shared_ptr<CardBase> c);
    void BindPanel(UIHostBase* host) override;
    // "name:desc" with s1 the buff's value and s2 its layers.
    static std::string GetBuffDesc(const Buff& buff);
    void close(eng::GameObject* go);

  private:
    void SetPicture();
};
