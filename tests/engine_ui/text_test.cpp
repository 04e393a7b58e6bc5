/*
 * Checks how label text is parsed and laid out, without drawing anything. The tag tests feed
 * marked-up strings to the parser and look at the stripped text and the runs it returns; the
 * layout tests set up a label, call ProcessText and look at its lines and pieces. Widths come from
 * a measurer shared by all labels, so each layout test first sets it to null, which selects a
 * simple estimate and makes the expected line breaks plain arithmetic.
 */
#include "engine/ui/text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/label.h"

namespace {

using eng::Color;
using eng::ui::ParseTags;
using eng::ui::StripTags;
using eng::ui::TextRun;

// One input with the text left after stripping and the number of styled runs it parses into.
struct TagCase {
    const char* input;
    const char* stripped;
    size_t runs;
};

TEST(LabelTags, StripsKnownTagsAndKeepsOtherBrackets) {
    const TagCase cases[] = {
        {"plain", "plain", 1},
        {"确定[FF3B57]删除[-]此存档吗？", "确定删除此存档吗？", 3},
        {"确定[ff0000]遗忘[-]此技能吗？", "确定遗忘此技能吗？", 3},
        {"[00FF00](12)[-]", "(12)", 1},
        {"欢迎来到[Oruvane]", "欢迎来到[Oruvane]", 1},  // not a tag: shown as written
        {"[u]under[/u]line", "underline", 2},
        {"[-]no colour open", "no colour open", 1},  // a stray close changes nothing
        {"[FF000080]half[-]", "half", 1},
        {"[12345]x", "[12345]x", 1},  // five digits are text
        {"a[b]b[/b]c", "abc", 3},
        {"[", "[", 1},
        {"", "", 0},
    };
    // Both functions get the same input, so they must agree on what counts as a tag. Text around a
    // closed colour splits into three runs, while a tag with no text before it adds none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(StripTags(c.input), c.stripped);
        EXPECT_EQ(ParseTags(c.input).size(), c.runs);
    }
}

TEST(LabelTags, ColoursNestAndCloseNewestFirst) {
    // Open colours behave as a stack: red, then green on top; the first [-] removes green, so "d"
    // is red again, and the second removes red, so "e" has no colour.
    auto runs = ParseTags("a[FF0000]b[00FF00]c[-]d[-]e");
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_FALSE(runs[0].color.has_value());
    EXPECT_EQ(runs[1].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(runs[2].color, (Color{0, 1, 0, 1}));
    EXPECT_EQ(runs[3].color, (Color{1, 0, 0, 1}));  // back to red, not to none
    EXPECT_FALSE(runs[4].color.has_value());
    EXPECT_EQ(runs[4].text, "e");
}

TEST(LabelTags, AlphaAndUnderline) {
    auto runs = ParseTags("[ffffff80][u]x[/u]y");
    ASSERT_EQ(runs.size(), 2u);
    // The last two hex digits are the alpha: 0x80 is 128, about 0.502.
    EXPECT_NEAR(runs[0].color->a, 128 / 255.f, 1e-6);
    EXPECT_TRUE(runs[0].underline);
    EXPECT_FALSE(runs[1].underline);
    EXPECT_EQ(runs[1].color, runs[0].color);  // the colour stays open
}

TEST(LabelTags, LabelReportsPrintedTextAndTextChanges) {
    eng::ui::UILabel l;
    int changed = 0;
    l.onTextChanged = [&](eng::ui::UILabel*) { ++changed; };
    l.SetText("[FF0000]红[-]字");
    EXPECT_EQ(l.printedText(), "红字");
    l.SetText("[FF0000]红[-]字");  // the same text again
    l.SetText("");                 // emptying does not count
    // Only the first SetText counted: the second brought the same text and the third emptied it.
    EXPECT_EQ(changed, 1);
    l.supportEncoding = false;
    EXPECT_EQ(l.printedText(), "");
    l.SetText("[FF0000]x");
    EXPECT_EQ(l.printedText(), "[FF0000]x");
}

TEST(LabelLayout, WrapsCjkAnywhereAndWordsWhole) {
    eng::ui::SetTextMeasurer(nullptr);  // the estimate: ASCII half the size, others the size
    eng::ui::UILabel l;
    l.fontSize = 20;
    l.overflow = eng::ui::UILabel::Overflow::ResizeHeight;
    l.SetDimensions(100, 10);
    l.SetText("一二三四五六七");
    auto lay = l.ProcessText();
    ASSERT_EQ(lay.lines.size(), 2u);  // five characters of 20 fit in 100
    EXPECT_EQ(lay.lines[1].pieces[0].run.text, "六七");
    // Seven characters break as five and two. The height grows from 10 to two lines with the
    // spacing only between them, so one spacing is taken off again.
    EXPECT_EQ(l.height(), 2 * (20 + l.spacingY) - l.spacingY);

    l.SetText("hello world again");  // 10 units a letter: words do not break
    lay = l.ProcessText();
    // "hello world" would need 11 * 10 = 110 units and the label has 100, so each word gets its
    // own line and the space at the break is not part of the pieces.
    ASSERT_EQ(lay.lines.size(), 3u);
    EXPECT_EQ(lay.lines[0].pieces[0].run.text, "hello");
    EXPECT_EQ(lay.lines[1].pieces[0].run.text, "world");
}

TEST(LabelLayout, ShrinkAndClampKeepTheTextInside) {
    eng::ui::SetTextMeasurer(nullptr);
    eng::ui::UILabel l;
    l.fontSize = 40;
    l.SetDimensions(200, 40);
    l.SetText("一二三四五六七八九十");  // 400 units at size 40
    l.overflow = eng::ui::UILabel::Overflow::ShrinkContent;
    auto lay = l.ProcessText();
    EXPECT_LT(lay.fontSize, 40);
    // The height of n lines is n times size plus spacing, less the spacing after the last; it must
    // fit the label's 40. One line at size 20 would, being 10 * 20 = 200 wide.
    EXPECT_LE(lay.lines.size() * (lay.fontSize + l.spacingY) - l.spacingY, 40u);
    l.overflow = eng::ui::UILabel::Overflow::ClampContent;
    lay = l.ProcessText();
    EXPECT_EQ(lay.fontSize, 40);
    EXPECT_EQ(lay.lines.size(), 1u);
}

// A label keeps its last layout; every input of the layout must make a new one,
// the same as a fresh label with those settings lays out.
TEST(LabelLayout, AKeptLayoutFollowsEveryInput) {
    using L = eng::ui::UILabel;
    eng::ui::SetTextMeasurer(nullptr);
    struct Change {
        const char* what;
        std::function<void(L&)> apply;
    };
    // Applied one after another to the same label without a reset, so each must alter the layout
    // left by those before it. With three visible characters, turning tags off changes the text
    // shown from 一二三 to [ff.
    const Change changes[] = {
        {"text", [](L& l) { l.SetText("[ff0000]一二三四五六七八九十一二"); }},
        {"width", [](L& l) { l.SetDimensions(60, l.height()); }},
        {"height", [](L& l) { l.SetDimensions(l.width(), 25); }},
        {"font size", [](L& l) { l.fontSize = 8; }},
        {"line spacing", [](L& l) { l.spacingY = 9; }},
        {"line limit", [](L& l) { l.maxLineCount = 1; }},
        {"overflow", [](L& l) { l.overflow = L::Overflow::ResizeFreely; }},
        {"typewriter", [](L& l) { l.visibleChars = 3; }},
        {"tags off", [](L& l) { l.supportEncoding = false; }},
        {"measurer",
         [](L&) {
             // Counts bytes and not characters: the three bytes of "[ff" at size 8 give 3 * 8 / 4
             // = 6, where the estimate gives 12.
             eng::ui::SetTextMeasurer([](std::string_view t, int size, bool) {
                 return eng::Vector2{static_cast<float>(t.size() * static_cast<size_t>(size)) / 4,
                                     1.f * size};
             });
         }},
    };
    // Writes the layout's sizes, widths, texts and positions as one string, so two layouts compare
    // in one step and a failure prints both.
    auto describe = [](const L::Layout& lay) {
        std::string s = std::to_string(lay.fontSize) + ":" + std::to_string(lay.lineHeight);
        for (auto& line : lay.lines) {
            s += "|" + std::to_string(line.width);
            for (auto& p : line.pieces) s += "," + p.run.text + "@" + std::to_string(p.x);
        }
        return s;
    };
    auto setUp = [](L& l) {
        l.fontSize = 20;
        l.overflow = L::Overflow::ShrinkContent;
        l.SetDimensions(100, 50);
        l.SetText("[ff0000]一二三[-]四五六七");
    };
    L kept;
    setUp(kept);
    std::vector<const Change*> done;
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        // Laying out before the change matters: it gives the label a kept layout that the change
        // then has to displace.
        std::string before = describe(kept.ProcessText());
        c.apply(kept);
        done.push_back(&c);
        L fresh;
        setUp(fresh);
        // Replays the changes so far on a new label. The measurer is left out because it is shared
        // and already in force for this label too.
        for (const Change* d : done)
            if (d->apply && std::string(d->what) != "measurer") d->apply(fresh);
        std::string after = describe(kept.ProcessText());
        EXPECT_EQ(after, describe(fresh.ProcessText()));
        // Guards the test itself: if a change had no visible effect, a stale layout would pass the
        // comparison above.
        EXPECT_NE(after, before);
    }
    // The measurer outlives this test, so the estimate is put back.
    eng::ui::SetTextMeasurer(nullptr);
}

TEST(LabelLayout, TypewriterLimitCountsPrintedCharacters) {
    eng::ui::SetTextMeasurer(nullptr);
    eng::ui::UILabel l;
    l.overflow = eng::ui::UILabel::Overflow::ResizeFreely;
    l.SetText("[FF0000]红色[-]文字");
    // The limit runs across runs and skips the tags: two characters from the red run and one from
    // the plain run.
    l.visibleChars = 3;
    auto lay = l.ProcessText();
    ASSERT_EQ(lay.lines.size(), 1u);
    std::string shown;
    for (auto& p : lay.lines[0].pieces) shown += p.run.text;
    EXPECT_EQ(shown, "红色文");
    EXPECT_EQ(lay.lines[0].pieces[0].run.color, (Color{1, 0, 0, 1}));
}

}  // namespace
