#pragma once
// Floating head texts: numbers and words that rise over an object and fade.
#include <string>
#include <vector>

#include "engine/ui/widget.h"

namespace eng::ui {

// Each Add makes a child label that pops in, rises, stays and fades out.
// Colour kinds index a palette (the game passes its colour-kind enum values).
class UIHeadText : public Component {
    QORV_COMPONENT(UIHeadText)
  public:
    UIHeadText();
    UIHeadText(const UIHeadText& o);  // a copy starts with no texts

    int fontSize = 36;
    int depth = 100;          // depth of the texts' labels
    float riseDistance = 80;  // design units over the text's life
    float riseTime = 1.0f;    // seconds of rise (scaled time)
    float fadeTime = 0.5f;    // seconds of fade after the stay time
    float criticalScale = 1.6f;
    std::vector<Color> palette;  // by colour kind

    void Add(const std::string& text, int colorKind, float stayTime, bool critical = false);
    void Add(const std::string& text, Color color, float stayTime, bool critical = false);
    bool isVisible() const { return !entries_.empty(); }
    size_t count() const { return entries_.size(); }

    void Update() override;
    void OnDisable() override;

  private:
    struct Entry {
        Ref<GameObject> go;
        double born = 0;
        float stay = 0;
        bool critical = false;
    };
    std::vector<Entry> entries_;
};

}  // namespace eng::ui
