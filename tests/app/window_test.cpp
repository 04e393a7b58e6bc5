// The game in a real window, as a player sees it: an X server of its own
// (Xvfb on a free display), SDL's X11 driver and the software renderer. A
// screenshot taken in the window must be the window's pixels as the X server
// holds them, and the pieces of every framed panel must meet without a dark
// line between them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "config/data_manager.h"
#include "engine/application.h"
#include "engine/backend/sdl_backend.h"
#include "engine/object.h"
#include "engine/runtime/harness.h"
#include "engine/ui/draw.h"
#include "engine/ui/root.h"
#include "save/map_data.h"
#include "tests/support/expect_log.h"

// Starts a private X server, points the game at it, and walks a running game through the title,
// stage selection, battle and shop screens. At each stop the picture is taken twice, once by the
// game's own screenshot and once by dumping the window from the server, and both are brought to
// plain RGB so they can be compared byte by byte. The dumped picture is then checked against the
// current draw list: places where panel pieces should meet are computed from the panel rectangles
// and sampled for dark lines. The server and the environment must be ready before the harness is
// built.
extern char** environ;

namespace {

const std::string kUI = "UIRoot_uipkg/Camera/UIParent/";

// An Xvfb of the test's own: it picks a free display number itself
// (-displayfd) and is stopped by its pid.
class Xvfb {
  public:
    // Leaves display_ empty when the pipe or the start fails or the server exits early, so callers
    // test display() instead of catching an error.
    Xvfb() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // The child gets the write end only; its output goes to /dev/null to keep the test log
        // readable.
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        // The descriptor keeps its number in the child, so the number itself can be handed over as
        // an argument.
        std::string fd = std::to_string(fds[1]);
        // The screen has to hold the largest window under test: 1080x2400 fits in 1200x2500. A
        // larger test size needs a larger screen here.
        const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                              "1200x2500x24", "-nolisten",  "tcp",      nullptr};
        // posix_spawnp returns an error number, and pid_ is not dependable after a failure, so it
        // is set back to -1, which the read loop and the destructor take as no child.
        if (posix_spawnp(&pid_, "Xvfb", &fa, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        ::close(fds[1]);
        // The server writes its display number and a newline once it has one, so "7\n" becomes
        // ":7". The parent closes its copy of the write end first; otherwise a server that died
        // early would leave the read waiting forever instead of reaching end of file.
        std::string number;
        char c;
        while (pid_ > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    // Waiting after the signal reaps the child, so no zombie is left and the server has ended
    // before the next test starts one.
    ~Xvfb() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

// The environment of a window run, put back afterwards.
class Env {
  public:
    // The name is kept as a pointer, so it must outlive this object; string literals do.
    void Set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        // The old value is copied before setenv, which may invalidate the pointer from getenv. An
        // unset variable is stored as nullopt, to be told apart from one set to an empty string.
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        ::setenv(name, value.c_str(), 1);
    }
    ~Env() {
        // Newest first, so that a name set twice ends with the value it had before the first Set.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first, it->second->c_str(), 1);
            else
                ::unsetenv(it->first);
        }
    }

  private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

struct Rgb {
    int width = 0, height = 0;
    std::vector<uint8_t> px;  // r, g, b
    // Rows are packed without padding; the caller keeps x and y inside the picture, as nothing is
    // checked here.
    const uint8_t* At(int x, int y) const { return &px[(static_cast<size_t>(y) * width + x) * 3]; }
    int Brightness(int x, int y) const {
        const uint8_t* p = At(x, y);
        return (p[0] + p[1] + p[2]) / 3;
    }
};

// The game's window as the X server holds it (xwd, by the window's title).
Rgb ReadWindow(const std::string& display, const std::string& file) {
    // xwd finds the window by its title and exits non-zero when there is none, which gives an
    // empty picture that fails the size check in the test.
    std::string cmd = "xwd -display " + display + " -name qorv -silent -out '" + file + "'";
    if (std::system(cmd.c_str()) != 0) return {};
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The header fields read below end at byte 80, so this keeps u32 inside the buffer.
    if (d.size() < 100) return {};
    // Header words of an XWD file are big-endian whatever the pixel byte order is, so they are put
    // together by hand.
    auto u32 = [&](size_t i) {
        return static_cast<uint32_t>(d[i * 4]) << 24 | static_cast<uint32_t>(d[i * 4 + 1]) << 16 |
               static_cast<uint32_t>(d[i * 4 + 2]) << 8 | d[i * 4 + 3];
    };
    const uint32_t header = u32(0), width = u32(4), height = u32(5), byteOrder = u32(7), bpp = u32(11),
                   line = u32(12), red = u32(14), green = u32(15), blue = u32(16), colours = u32(19);
    // Pixels start after the header and the colour table, whose entries take 12 bytes each.
    const size_t base = header + static_cast<size_t>(colours) * 12;
    if (bpp != 24 && bpp != 32) return {};
    if (d.size() < base + static_cast<size_t>(line) * height) return {};
    // Moves a channel down to bit 0 by the mask's trailing zeros: value 0x336699 with mask
    // 0xFF0000 shifts by 16 and gives 0x33. A zero mask gives 0 without looping.
    auto channel = [](uint32_t v, uint32_t mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return static_cast<uint8_t>((v >> shift) & mask);
    };
    Rgb out;
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.px.resize(static_cast<size_t>(width) * height * 3);
    const size_t step = bpp / 8;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // Rows are found by the file's own line length, which may include padding, not by
            // width times step.
            const uint8_t* p = &d[base + static_cast<size_t>(y) * line + x * step];
            uint32_t v = 0;
            // Byte order 0 means the lowest byte comes first; otherwise the bytes are taken from
            // the far end, so v has the same layout either way and the masks fit it.
            for (size_t k = 0; k < step; ++k)
                v |= static_cast<uint32_t>(p[byteOrder == 0 ? k : step - 1 - k]) << (8 * k);
            uint8_t* o = &out.px[(static_cast<size_t>(y) * width + x) * 3];
            o[0] = channel(v, red);
            o[1] = channel(v, green);
            o[2] = channel(v, blue);
        }
    return out;
}

Rgb ReadShot(const std::string& file) {
    Rgb out;
    std::vector<unsigned char> rgba;
    if (!eng::ReadPng(file, out.width, out.height, rgba)) return {};
    out.px.resize(static_cast<size_t>(out.width) * out.height * 3);
    // Drops the alpha byte: pixel 2 moves from bytes 8 to 10 over to bytes 6 to 8.
    for (size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3) std::copy_n(&rgba[i], 3, &out.px[j]);
    return out;
}

// The largest difference of one channel between two pictures of one size.
int Difference(const Rgb& a, const Rgb& b) {
    int worst = 0;
    // Runs over the length of a alone, so the sizes must have been compared before the call, as
    // the test does.
    for (size_t i = 0; i < a.px.size(); ++i) worst = std::max(worst, std::abs(a.px[i] - b.px[i]));
    return worst;
}

struct Box {
    float x0, y0, x1, y1;  // the frame's pixels, top-left origin
    // A positive margin widens the box, a negative one shrinks it: with -3, a box from 10 to 20
    // accepts 13 to 17.
    bool Contains(float x, float y, float margin) const {
        return x >= x0 - margin && x <= x1 + margin && y >= y0 - margin && y <= y1 + margin;
    }
};

Box ToBox(const eng::Rect& r) {
    const float k = eng::ui::UIRoot::PixelScale();
    // UI y grows upwards, so the top-left corner is at y plus height, while the returned box grows
    // downwards.
    eng::Vector2 tl = eng::ui::UIRoot::UiToScreen({r.x, r.y + r.height});
    return {tl.x, tl.y, tl.x + r.width * k, tl.y + r.height * k};
}

// Whether an image item is drawn as a framed panel (it has no picture).
bool DrawnAsPanel(const eng::ui::DrawItem& it) {
    using Kind = eng::ui::DrawItem::Kind;
    // With an error code a failed lookup answers false instead of throwing, and the item then
    // counts as having no picture.
    std::error_code ec;
    if (it.kind == Kind::Texture) return it.file.empty() || !std::filesystem::is_regular_file(it.file, ec);
    if (it.kind != Kind::Sprite) return false;
    if (it.type == eng::ui::UIBasicSprite::Type::Filled && it.fillAmount < 1) return false;
    return !std::filesystem::is_regular_file(
        eng::Application::resourcePath() + "/BuildResData/ResUI/Sprite/" + it.name + ".png", ec);
}

// The points along the joins of every panel's pieces where a line darker
// than both sides across the join shows; the window shows the frame scaled
// by `k` at `dx, dy`. Points under a later item are not the panel's own.
std::vector<std::string> DarkJoins(const Rgb& win, float k, float dx, float dy) {
    // The list must describe the very frame in win, so no harness step may run between taking the
    // picture and this call.
    const auto items = eng::ui::BuildDrawList();
    const float px = eng::ui::UIRoot::PixelScale();
    std::vector<std::string> found;
    // The limit of 20 is tested between panels only, so one panel may push the count past it.
    for (size_t i = 0; i < items.size() && found.size() < 20; ++i) {
        const auto& it = items[i];
        if (!DrawnAsPanel(it) || it.color.a < 0.5f) continue;
        Box b = ToBox(it.rect);
        float x0 = std::round(b.x0), y0 = std::round(b.y0), x1 = std::round(b.x1), y1 = std::round(b.y1);
        float w = x1 - x0, h = y1 - y0;
        // The corner size, and so the distance of each join from the edge, is capped by the
        // shorter side: at scale 1 a 200x100 panel gets 18, a 200x60 one gets 13. This and the
        // border width must agree with how panels are drawn, or the checks look beside the joins.
        float radius = std::round(std::min({18 * px, (b.x1 - b.x0) * 0.22f, (b.y1 - b.y0) * 0.22f}));
        float bw = std::round(std::clamp(1.5f * px, 1.f, 3.f));
        if (w < 24 || h < 24 || radius < 3) continue;
        const eng::Color base = it.kind == eng::ui::DrawItem::Kind::Texture
                                    ? eng::ui::SpriteColor("texture", it.name)
                                    : eng::ui::SpriteColor(it.atlas, it.name);
        // The expected brightness is the mean of the tinted channels: a base of 0.5 in each with a
        // white tint gives 128.
        const int fill = static_cast<int>(
            std::lround(255 * (base.r * it.color.r + base.g * it.color.g + base.b * it.color.b) / 3));
        std::optional<Box> clip;
        if (it.clip) clip = ToBox(*it.clip);
        // The clip is shrunk by 3 and later items are widened by 4, so that blurred or rounded
        // edges near a point do not count as its join.
        auto covered = [&](float x, float y) {
            if (clip && !clip->Contains(x, y, -3)) return true;
            for (size_t j = i + 1; j < items.size(); ++j)
                if (ToBox(items[j].rect).Contains(x, y, 4)) return true;
            return false;
        };
        auto check = [&](float fx, float fy, bool vertical) {
            if (covered(fx, fy)) return;
            int cx = static_cast<int>(std::lround(dx + fx * k)),
                cy = static_cast<int>(std::lround(dy + fy * k));
            // Samples reach from -3 to +2 around the point, so those too near the window's edge
            // are skipped to stay inside the pixels.
            if (cx < 3 || cy < 3 || cx + 3 >= win.width || cy + 3 >= win.height) return;
            auto at = [&](int d) {
                return vertical ? win.Brightness(cx + d, cy) : win.Brightness(cx, cy + d);
            };
            // Only where both sides show the panel's own fill: pictures and
            // texts drawn into it are not joins.
            if (std::abs(at(-3) - fill) > 12 || std::abs(at(2) - fill) > 12) return;
            const int sides = std::min(at(-3), at(2));
            // Both pixels beside the join are tried, as rounding may put a line on either. With
            // sides of 120 and 122, a brightness of 103 is reported and 104 is not.
            for (int d : {-1, 0})
                if (at(d) + 16 < sides)
                    found.push_back((vertical ? "vertical" : "horizontal") + std::string(" join of ") +
                                    (it.source ? it.source->name() : it.name) + " at " + std::to_string(cx) +
                                    "," + std::to_string(cy) + ": " + std::to_string(at(d)) + " between " +
                                    std::to_string(at(-3)) + " and " + std::to_string(at(2)));
        };
        // Starts and stops 2 pixels inside the border, whose own colour is not the fill.
        for (float y = y0 + bw + 2; y < y1 - bw - 2; y += 1) {
            check(x0 + radius, y, true);
            check(x1 - radius, y, true);
        }
        for (float x = x0 + bw + 2; x < x1 - bw - 2; x += 1) {
            check(x, y0 + radius, false);
            check(x, y1 - radius, false);
        }
    }
    return found;
}

class WindowTest : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(WindowTest, ScreenshotsAreTheWindowsPixelsAndPanelsHaveNoSeams) {
    ExpectLog traces = ExpectLog::GameTraces();
    // Locals go in reverse order: the harness closes its window, the environment is restored, and
    // the server stops last.
    Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb could not be started (tools/deps.sh installs it)";
    Env env;
    env.Set("DISPLAY", x.display());
    env.Set("SDL_VIDEODRIVER", "x11");
    env.Set("QORV_RENDERER", "software");

    const auto [width, height] = GetParam();
    eng::HarnessOptions o;
    o.window = true;
    o.screenWidth = width;
    o.screenHeight = height;
    o.start = [] { GameBoot(); };
    eng::Harness h(o);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string dir = h.DataDir() + "/shots";
    std::filesystem::create_directories(dir);

    // A failed ASSERT leaves this lambda only; the walk through the screens goes on.
    auto look = [&](const std::string& name) {
        SCOPED_TRACE(name + " at " + size);
        const std::string shot = dir + "/" + name + ".png";
        std::string why;
        ASSERT_TRUE(h.app().Screenshot(shot, &why)) << why;
        Rgb win = ReadWindow(x.display(), dir + "/" + name + ".xwd");
        Rgb pic = ReadShot(shot);
        ASSERT_EQ(win.width, width) << "the window is as wide as --screen asks";
        ASSERT_EQ(win.height, height);
        ASSERT_EQ(pic.width, width);
        ASSERT_EQ(pic.height, height);
        EXPECT_LE(Difference(win, pic), 1) << "the screenshot is what the window shows";
        if (const char* keep = std::getenv("QORV_SCREENSHOT_DIR"); keep && *keep) {
            std::filesystem::create_directories(keep);
            std::filesystem::copy_file(shot, std::string(keep) + "/window_" + name + "_" + size + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
        }
        const float fw = static_cast<float>(eng::ui::UIRoot::screenPixelWidth());
        const float fh = static_cast<float>(eng::ui::UIRoot::screenPixelHeight());
        // The frame is scaled to fit and centred: a 100x200 frame in a 110x200 window gives k = 1,
        // dx = 5 and dy = 0.
        const float k = std::min(width / fw, height / fh);
        const float dx = std::floor((width - std::lround(fw * k)) / 2.f);
        const float dy = std::floor((height - std::lround(fh * k)) / 2.f);
        auto seams = DarkJoins(win, k, dx, dy);
        // The message is built only on failure, so front() is not reached with an empty list.
        EXPECT_TRUE(seams.empty()) << seams.size() << " dark joins, the first: " << seams.front();
    };

    // LoginUI alone is not enough: the loading panel must be gone too, or it would be in the
    // picture.
    ASSERT_TRUE(
        h.RunUntil([&] { return h.IsActive(kUI + "LoginUI") && !h.IsActive(kUI + "LoadingUI"); }, 900));
    h.Seconds(1.5);
    look("title");
    ASSERT_TRUE(h.Tap(kUI + "LoginUI/Grid/1")) << h.LastError();
    ASSERT_TRUE(h.RunUntil([&] { return h.IsActive(kUI + "StageUI"); }, 300));
    h.Seconds(1);
    look("stage_select");
    // Takes the first open stage in table order; 0 means none was found and stops the test below.
    int stage = 0;
    for (const auto& row : *DataManager::Instance().GetStageData())
        if (row && MapData::Instance().bStageOpen(row->Id())) {
            stage = row->Id();
            break;
        }
    ASSERT_GT(stage, 0);
    ASSERT_TRUE(h.Tap(kUI + "StageUI/info/scview/Grid/" + std::to_string(stage))) << h.LastError();
    ASSERT_TRUE(h.RunUntil([&] { return h.IsActive(kUI + "BattleUI"); }, 900));
    h.Seconds(2);
    look("battle");
    std::string why;
    ASSERT_EQ(h.RunScript("open ShopUI\nwait 1\n", &why), 0) << why;
    ASSERT_TRUE(h.IsActive(kUI + "ShopUI"));
    look("shop");
}

// The size becomes part of the test name, which must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Screens, WindowTest, ::testing::Values(std::pair{750, 1334}, std::pair{1080, 2400}),
                         [](const auto& p) {
                             return std::to_string(p.param.first) + "x" + std::to_string(p.param.second);
                         });

}  // namespace
