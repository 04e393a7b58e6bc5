#include "engine/backend/sdl_backend.h"

#include <SDL.h>
#include <SDL_ttf.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/application.h"
#include "engine/audio.h"
#include "engine/audio_mixer.h"
#include "engine/hooks.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/ui/toolkit.h"
#include "engine/world.h"

namespace eng {

namespace {

BackendEventHandlers& Handlers() {
    static BackendEventHandlers h;
    return h;
}

// --- fonts ------------------------------------------------------------------------------

// The font file, opened once for every size and style. Each font reads it
// through its own stream: FreeType seeks and reads from glyph to glyph, and
// a seek here is only a number (no system call). Reads go through a small
// cache of file blocks shared by every size (each size reads the same
// tables and glyphs), so the 5 MB file is neither in the process nor read
// again for each size.
class FontFile {
  public:
    static std::unique_ptr<FontFile> Open(const std::string& path) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return nullptr;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || st.st_size <= 0) {
            ::close(fd);
            return nullptr;
        }
        auto f = std::unique_ptr<FontFile>(new FontFile);
        f->fd_ = fd;
        f->size_ = static_cast<Sint64>(st.st_size);
        return f;
    }
    ~FontFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A new stream over the file (the font that takes it frees it).
    SDL_RWops* Stream() {
        SDL_RWops* rw = SDL_AllocRW();
        if (!rw) return nullptr;
        auto* pos = new Sint64(0);
        rw->type = SDL_RWOPS_UNKNOWN;
        rw->hidden.unknown.data1 = this;
        rw->hidden.unknown.data2 = pos;
        rw->size = [](SDL_RWops* r) { return File(r)->size_; };
        rw->seek = [](SDL_RWops* r, Sint64 offset, int whence) -> Sint64 {
            Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? Pos(r) : File(r)->size_;
            Sint64 to = base + offset;
            if (to < 0) return SDL_SetError("seek before the start of the font file");
            return Pos(r) = to;
        };
        rw->read = [](SDL_RWops* r, void* out, size_t size, size_t n) -> size_t {
            if (size == 0 || n == 0) return 0;
            size_t got = File(r)->Read(Pos(r), static_cast<char*>(out), size * n);
            Pos(r) += static_cast<Sint64>(got);
            return got / size;
        };
        rw->write = [](SDL_RWops*, const void*, size_t, size_t) -> size_t { return 0; };
        rw->close = [](SDL_RWops* r) -> int {
            delete static_cast<Sint64*>(r->hidden.unknown.data2);
            SDL_FreeRW(r);
            return 0;
        };
        return rw;
    }

  private:
    static constexpr size_t kBlock = 4096, kSlots = 256;  // at most 1 MB
    struct Slot {
        Sint64 block = -1;
        size_t length = 0;
        std::unique_ptr<char[]> bytes;
    };

    size_t PRead(Sint64 at, char* out, size_t want) const {
        size_t got = 0;
        while (got < want) {
            ssize_t k =
                ::pread(fd_, out + got, want - got, static_cast<off_t>(at + static_cast<Sint64>(got)));
            if (k < 0 && errno == EINTR) continue;
            if (k <= 0) break;
            got += static_cast<size_t>(k);
        }
        return got;
    }

    size_t Read(Sint64 at, char* out, size_t want) {
        if (at < 0 || at >= size_) return 0;
        want = static_cast<size_t>(std::min<Sint64>(static_cast<Sint64>(want), size_ - at));
        if (want > 16 * kBlock) return PRead(at, out, want);  // whole tables: straight through
        size_t done = 0;
        while (done < want) {
            Sint64 pos = at + static_cast<Sint64>(done);
            Sint64 block = pos / static_cast<Sint64>(kBlock);
            Slot& s = slots_[static_cast<size_t>(block) % kSlots];
            if (s.block != block) {
                if (!s.bytes) s.bytes = std::make_unique<char[]>(kBlock);
                s.length = PRead(block * static_cast<Sint64>(kBlock), s.bytes.get(), kBlock);
                s.block = s.length > 0 ? block : -1;
                if (s.block < 0) break;
            }
            size_t offset = static_cast<size_t>(pos - block * static_cast<Sint64>(kBlock));
            if (offset >= s.length) break;
            size_t k = std::min(want - done, s.length - offset);
            std::memcpy(out + done, s.bytes.get() + offset, k);
            done += k;
        }
        return done;
    }

    FontFile() : slots_(kSlots) {}
    std::vector<Slot> slots_;
    static FontFile* File(SDL_RWops* r) { return static_cast<FontFile*>(r->hidden.unknown.data1); }
    static Sint64& Pos(SDL_RWops* r) { return *static_cast<Sint64*>(r->hidden.unknown.data2); }
    int fd_ = -1;
    Sint64 size_ = 0;
};

// The font at a pixel size and style, shared by measuring and drawing.
class Fonts {
  public:
    static Fonts& Get() {
        static Fonts f;
        return f;
    }
    bool Init() {
        if (users_++ == 0) {
            if (TTF_Init() != 0) {
                Log::Error(std::string("SDL_ttf could not start: ") + TTF_GetError());
                return false;
            }
        }
        return true;
    }
    void Quit() {
        if (users_ == 0 || --users_ > 0) return;
        if (measurer_) TTF_CloseFont(measurer_);
        measurer_ = nullptr;
        measurerKey_ = {0, 0};
        measures_.clear();
        file_.reset();
        fileRead_ = false;
        measurerFailed_ = false;
        TTF_Quit();
    }
    // The one font that measures and draws every size and style, switched
    // to the one asked for: FreeType copies the face's tables into each font
    // it opens (most of a megabyte for this font), while widths are cached
    // per string and text images per string, size and style, so a font of
    // its own per size saves little. Valid until the next call.
    TTF_Font* Font(int px, int style) {
        px = std::clamp(px, 1, 512);
        if (!measurer_) {
            if (measurerFailed_) return nullptr;
            measurer_ = Open(px, style);
            measurerFailed_ = measurer_ == nullptr;
            measurerKey_ = {px, style};
            return measurer_;
        }
        if (measurerKey_.first != px && TTF_SetFontSize(measurer_, px) != 0) return nullptr;
        if (measurerKey_.second != style) TTF_SetFontStyle(measurer_, style);
        measurerKey_ = {px, style};
        return measurer_;
    }

    // The measured width of a text at a size (labels measure the same
    // characters and words over and over); null when not measured yet.
    std::unordered_map<std::string, float>& Measures(int px, bool bold) {
        auto& m = measures_[std::make_pair(px, bold)];
        if (m.size() > 50000) m.clear();  // a bound for runs that show endless new texts
        return m;
    }

  private:
    TTF_Font* Open(int px, int style) {
        // The font reads the one open file (see FontFile).
        if (!fileRead_) {
            fileRead_ = true;
            file_ = FontFile::Open(DefaultFontPath());
        }
        TTF_Font* f = nullptr;
        if (file_) {
            if (SDL_RWops* rw = file_->Stream()) f = TTF_OpenFontRW(rw, 1, px);
        } else {
            f = TTF_OpenFont(DefaultFontPath().c_str(), px);
        }
        if (!f) {
            if (!warned_) Log::Error("font " + DefaultFontPath() + " could not be opened: " + TTF_GetError());
            warned_ = true;
        } else {
            TTF_SetFontStyle(f, style);
            TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        }
        return f;
    }

    int users_ = 0;
    bool warned_ = false;
    TTF_Font* measurer_ = nullptr;
    bool measurerFailed_ = false;
    std::pair<int, int> measurerKey_{0, 0};
    bool fileRead_ = false;
    std::unique_ptr<FontFile> file_;
    std::map<std::pair<int, bool>, std::unordered_map<std::string, float>> measures_;
};

Vector2 MeasureWithFont(std::string_view text, int size, bool bold) {
    if (text.empty()) return ui::EstimateText(text, size);
    std::string s(text);
    auto& cache = Fonts::Get().Measures(size, bold);
    if (auto it = cache.find(s); it != cache.end()) return {it->second, static_cast<float>(size)};
    TTF_Font* f = Fonts::Get().Font(size, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
    if (!f) return ui::EstimateText(text, size);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return ui::EstimateText(text, size);
    cache.emplace(std::move(s), static_cast<float>(w));
    return {static_cast<float>(w), static_cast<float>(size)};
}

// --- PNG --------------------------------------------------------------------------------

bool WritePng(const std::string& path, int w, int h, const unsigned char* rgba, int pitch) {
    // Only into a folder that exists, as every other output of a run.
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) {
        Log::Error("screenshot " + path + " could not be written: the folder " + parent.string() +
                   " does not exist");
        return false;
    }
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) {
        Log::Error("screenshot " + path + " could not be written: " + std::strerror(errno));
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        if (png) png_destroy_write_struct(&png, nullptr);
        std::fclose(fp);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(fp);
        Log::Error("screenshot " + path + " could not be written");
        return false;
    }
    png_init_io(png, fp);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, const_cast<png_bytep>(rgba + static_cast<ptrdiff_t>(y) * pitch));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // A full disk shows only when the buffered bytes go out.
    bool ok = std::fflush(fp) == 0 && !std::ferror(fp);
    ok = std::fclose(fp) == 0 && ok;
    if (!ok) Log::Error("screenshot " + path + " could not be written: " + std::strerror(errno));
    return ok;
}

// --- drawing -----------------------------------------------------------------------------

bool& DirectFlag() {
    static bool on = true;
    return on;
}
bool DirectDrawing() {
    return DirectFlag();
}

SDL_Color ToSdl(Color c) {
    auto b = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

// Draws the toolkit's draw list on one renderer. The window and screenshots
// both go through here.
class Painter {
  public:
    // `surface`: the renderer's target when it is a surface of ours (headless),
    // which the painter may then write into itself (see the direct drawing).
    explicit Painter(SDL_Renderer* r, SDL_Surface* surface = nullptr) : r_(r), surface_(surface) {}
    ~Painter() {
        for (auto& [k, t] : texts_)
            if (t.tex) SDL_DestroyTexture(t.tex);
        for (auto& [k, t] : pictures_) {
            if (t.tex) SDL_DestroyTexture(t.tex);
            if (t.pixels) SDL_FreeSurface(t.pixels);
        }
        for (auto& [k, t] : stretched_) SDL_FreeSurface(t.pixels);
        for (auto& [k, t] : corners_)
            if (t.tex) SDL_DestroyTexture(t.tex);
        for (auto& [k, t] : tiles_)
            if (t.tex) SDL_DestroyTexture(t.tex);
    }
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Draws the frame; false when it would look as the last one drawn (the
    // same items at the same pixel scale), which is then left as it is.
    bool Frame() {
        std::vector<ui::DrawItem> items = ui::BuildDrawList();
        const Vector2 screen{static_cast<float>(ui::UIRoot::screenPixelWidth()),
                             static_cast<float>(ui::UIRoot::screenPixelHeight())};
        if (lastValid_ && items == last_ && screen == lastScreen_ && Px() == lastScale_) return false;
        ++frame_;
        direct_ = surface_ && DirectDrawing() && surface_->format->format == SDL_PIXELFORMAT_ABGR8888 &&
                  !SDL_MUSTLOCK(surface_);
        SetClip(std::nullopt);
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r_, 26, 29, 36, 255);
        if (direct_)
            DirectFill({0, 0, surface_->w, surface_->h}, {26, 29, 36, 255});
        else
            SDL_RenderClear(r_);
        for (const auto& item : items) Draw(item);
        SDL_RenderSetClipRect(r_, nullptr);
        last_ = std::move(items);
        lastScreen_ = screen;
        lastScale_ = Px();
        lastValid_ = true;
        // Drop text images and corners not used for a while.
        for (auto it = texts_.begin(); it != texts_.end();) {
            if (frame_ - it->second.used > 120) {
                if (it->second.tex) SDL_DestroyTexture(it->second.tex);
                it = texts_.erase(it);
            } else {
                ++it;
            }
        }
        auto drop = [&](auto& cache) {
            for (auto it = cache.begin(); it != cache.end();) {
                if (frame_ - it->second.used > 120) {
                    if (it->second.tex) SDL_DestroyTexture(it->second.tex);
                    it = cache.erase(it);
                } else {
                    ++it;
                }
            }
        };
        drop(corners_);
        drop(tiles_);
        for (auto it = stretched_.begin(); it != stretched_.end();) {
            if (frame_ - it->second.used > 120) {
                stretchedBytes_ -= Bytes(it->second.pixels);
                SDL_FreeSurface(it->second.pixels);
                it = stretched_.erase(it);
            } else {
                ++it;
            }
        }
        return true;
    }
    void ForgetLastFrame() { lastValid_ = false; }

  private:
    struct TextImage {
        SDL_Texture* tex = nullptr;  // made when first drawn through the renderer
        int w = 0, h = 0;
        // Headless: the text's coverage (the image is white at these alphas),
        // for drawing it directly; empty otherwise.
        std::vector<unsigned char> alpha;
        bool made = false;  // rendered (a failed or empty text has no image)
        int64_t used = 0;
    };

    static float Px() { return ui::UIRoot::PixelScale(); }

    // Design rectangle (bottom-left, y up) to pixels (top-left, y down).
    static SDL_FRect ToPx(Rect r) {
        Vector2 tl = ui::UIRoot::UiToScreen({r.x, r.y + r.height});
        return {tl.x, tl.y, r.width * Px(), r.height * Px()};
    }

    void SetClip(const std::optional<Rect>& clip) {
        if (!clip) {
            SDL_RenderSetClipRect(r_, nullptr);
            clip_ = surface_ ? SDL_Rect{0, 0, surface_->w, surface_->h} : SDL_Rect{};
            return;
        }
        SDL_FRect f = ToPx(*clip);
        SDL_Rect c{static_cast<int>(std::floor(f.x)), static_cast<int>(std::floor(f.y)),
                   std::max(0, static_cast<int>(std::ceil(f.w))),
                   std::max(0, static_cast<int>(std::ceil(f.h)))};
        if (c.w == 0 || c.h == 0) c = {-10, -10, 1, 1};  // nothing visible
        SDL_RenderSetClipRect(r_, &c);
        // What the surface's own clip becomes: the rectangle within the surface.
        if (surface_) {
            const SDL_Rect all{0, 0, surface_->w, surface_->h};
            if (!SDL_IntersectRect(&c, &all, &clip_)) clip_ = {0, 0, 0, 0};
        }
    }

    // --- direct drawing --------------------------------------------------------------------
    // SDL's software renderer fills with streaming stores that stall on
    // narrow rows, and blends a tinted picture pixel by pixel through its
    // general blitter. Headless, the target is a surface of ours in RGBA
    // byte order, so the common pieces are written here instead: the same
    // rectangles SDL would touch (float rectangles cut to whole pixels as
    // it does, clipped alike) and each pixel the value of SDL's arithmetic
    // for that blit (tests draw both ways and compare every pixel).

    // A rectangle as SDL's renderer places it: each coordinate cut towards
    // zero; fills are at least a pixel wide and high.
    static SDL_Rect Cut(const SDL_FRect& f, bool fill) {
        SDL_Rect r{static_cast<int>(f.x), static_cast<int>(f.y), static_cast<int>(f.w),
                   static_cast<int>(f.h)};
        if (fill) {
            r.w = std::max(r.w, 1);
            r.h = std::max(r.h, 1);
        }
        return r;
    }
    uint32_t* Row(int y) {
        return reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(surface_->pixels) +
                                           static_cast<ptrdiff_t>(y) * surface_->pitch);
    }
    static uint32_t Pack(SDL_Color c) {
        return static_cast<uint32_t>(c.r) | static_cast<uint32_t>(c.g) << 8 |
               static_cast<uint32_t>(c.b) << 16 | static_cast<uint32_t>(c.a) << 24;
    }
    // An opaque fill: the pixels replaced.
    void DirectFill(SDL_Rect r, SDL_Color c) {
        SDL_Rect in;
        if (!SDL_IntersectRect(&r, &clip_, &in)) return;
        SDL_RenderFlush(r_);
        const uint32_t v = Pack(c);
        for (int y = in.y; y < in.y + in.h; ++y) std::fill_n(Row(y) + in.x, in.w, v);
    }
    // A picture of one translucent colour blended over a rectangle, as SDL
    // blends such a picture without tint: every channel (alpha too, with
    // 255 for the picture's own) weighed by the colour's alpha, each product
    // cut to a 256th.
    void DirectTile(SDL_Rect r, SDL_Color c) {
        SDL_Rect in;
        if (c.a == 0 || !SDL_IntersectRect(&r, &clip_, &in)) return;
        SDL_RenderFlush(r_);
        const uint32_t a = c.a, na = 255 - a;
        const uint32_t s0 = (c.r * a) >> 8, s1 = (c.g * a) >> 8, s2 = (c.b * a) >> 8, s3 = (255 * a) >> 8;
#ifdef __SSE2__
        // Four pixels at a time in 16-bit lanes: the products fit, and each
        // sum stays under 256.
        const __m128i zero = _mm_setzero_si128(), mul = _mm_set1_epi16(static_cast<short>(na));
        const __m128i add = _mm_set_epi16(
            static_cast<short>(s3), static_cast<short>(s2), static_cast<short>(s1), static_cast<short>(s0),
            static_cast<short>(s3), static_cast<short>(s2), static_cast<short>(s1), static_cast<short>(s0));
#endif
        for (int y = in.y; y < in.y + in.h; ++y) {
            uint32_t* p = Row(y) + in.x;
            int x = 0;
#ifdef __SSE2__
            for (; x + 4 <= in.w; x += 4) {
                __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
                __m128i lo =
                    _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), mul), 8), add);
                __m128i hi =
                    _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), mul), 8), add);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p + x), _mm_packus_epi16(lo, hi));
            }
#endif
            for (; x < in.w; ++x) {
                const uint32_t d = p[x];
                p[x] = (s0 + (((d & 0xff) * na) >> 8)) | (s1 + ((((d >> 8) & 0xff) * na) >> 8)) << 8 |
                       (s2 + ((((d >> 16) & 0xff) * na) >> 8)) << 16 | (s3 + (((d >> 24) * na) >> 8)) << 24;
            }
        }
    }
    // SDL's tinting blitter on one pixel: the source tinted and faded
    // (where the tint or fade is not 255), premultiplied by its alpha
    // where that is under 255, and put over the target weighed by the
    // rest, each step divided by 255. Multiplying by 255 and dividing by
    // 255 leaves a value as it is, so every step is taken for every pixel.
    struct Tint {
        explicit Tint(SDL_Color c) : k(c) {
#ifdef __SSE2__
            lanes = _mm_set_epi16(0, 0, 0, 0, k.a, k.b, k.g, k.r);
#endif
        }
        SDL_Color k;  // all 255: untinted (then SDL leaves the colour as it is)
#ifdef __SSE2__
        __m128i lanes;
#endif
    };
#ifdef __SSE2__
    // x / 255 in 16-bit lanes, for x up to 255 * 255.
    static __m128i Div255(__m128i x) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
    }
    static uint32_t TintedOver(uint32_t src, uint32_t dst, const Tint& t) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i s = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(src)), zero);
        const __m128i d = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(dst)), zero);
        const __m128i tinted = Div255(_mm_mullo_epi16(s, t.lanes));  // lane 3: the alpha
        const __m128i a = _mm_shufflelo_epi16(tinted, _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i byAlpha = _mm_or_si128(_mm_and_si128(a, _mm_set_epi16(0, 0, 0, 0, 0, -1, -1, -1)),
                                             _mm_set_epi16(0, 0, 0, 0, 255, 0, 0, 0));
        const __m128i pre = Div255(_mm_mullo_epi16(tinted, byAlpha));
        const __m128i rest = Div255(_mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(255), a)));
        return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_add_epi16(pre, rest), zero)));
    }
#else
    static uint32_t TintedOver(uint32_t src, uint32_t dst, const Tint& t) {
        const uint32_t a = (src >> 24) * t.k.a / 255;
        uint32_t out = a + (255 - a) * (dst >> 24) / 255;
        for (int i = 2; i >= 0; --i) {
            const uint32_t m = i == 0 ? t.k.r : i == 1 ? t.k.g : t.k.b;
            const uint32_t c = ((src >> (8 * i)) & 0xff) * m / 255 * a / 255;
            out = out << 8 | (c + (255 - a) * ((dst >> (8 * i)) & 0xff) / 255);
        }
        return out;
    }
#endif

    // A part of an RGBA picture blended unscaled at a place, as SDL blits
    // it: untinted and unfaded, each product cut to a 256th (alpha weighed
    // by 255); else each step of the tint, fade and blend divided by 255.
    void DirectPicture(SDL_Surface* pic, SDL_Rect src, SDL_Rect at, SDL_Color k) {
        SDL_Rect in;
        if (!SDL_IntersectRect(&at, &clip_, &in)) return;
        SDL_RenderFlush(r_);
        const bool tint = (k.r & k.g & k.b) != 255, fade = k.a != 255;
        const Tint t(k);
        for (int y = in.y; y < in.y + in.h; ++y) {
            const auto* from =
                reinterpret_cast<const uint32_t*>(static_cast<const unsigned char*>(pic->pixels) +
                                                  static_cast<ptrdiff_t>(src.y + y - at.y) * pic->pitch) +
                (src.x + in.x - at.x);
            uint32_t* p = Row(y) + in.x;
            if (tint || fade) {
                for (int x = 0; x < in.w; ++x) p[x] = TintedOver(from[x], p[x], t);
                continue;
            }
            for (int x = 0; x < in.w; ++x) {
                const uint32_t sp = from[x], sa = sp >> 24;
                if (sa == 0) continue;
                if (sa == 255) {
                    p[x] = sp;
                    continue;
                }
                const uint32_t d = p[x];
                uint32_t c[4] = {d & 0xff, (d >> 8) & 0xff, (d >> 16) & 0xff, d >> 24};
                const uint32_t s[3] = {sp & 0xff, (sp >> 8) & 0xff, (sp >> 16) & 0xff};
                for (int i = 0; i < 3; ++i) c[i] = ((s[i] * sa) >> 8) + ((c[i] * (255 - sa)) >> 8);
                c[3] = ((sa * 255) >> 8) + ((c[3] * (255 - sa)) >> 8);
                p[x] = c[0] | c[1] << 8 | c[2] << 16 | c[3] << 24;
            }
        }
    }

    // A text's coverage (white at that alpha) blended at a place in a
    // colour: without tint or fade as SDL blends a picture's own alpha (each
    // product cut to a 256th), with them as its tinting blitter does (each
    // step divided by 255).
    void DirectText(const TextImage& img, int srcW, int dx, int dy, SDL_Color k) {
        SDL_Rect r{dx, dy, srcW, img.h}, in;
        if (!SDL_IntersectRect(&r, &clip_, &in)) return;
        SDL_RenderFlush(r_);
        const bool plain = (k.r & k.g & k.b) == 255 && k.a == 255;
        const Tint t(k);
        for (int y = in.y; y < in.y + in.h; ++y) {
            const unsigned char* src = img.alpha.data() + static_cast<size_t>(y - dy) * img.w + (in.x - dx);
            uint32_t* p = Row(y) + in.x;
            for (int x = 0; x < in.w; ++x) {
                const uint32_t sa = src[x];
                if (sa == 0) continue;  // both blitters leave the pixel as it is
                if (!plain) {
                    p[x] = TintedOver(sa << 24 | 0xffffff, p[x], t);
                    continue;
                }
                if (sa == 255) {
                    p[x] = 0xffffffffu;
                    continue;
                }
                const uint32_t d = p[x];
                uint32_t c[4] = {d & 0xff, (d >> 8) & 0xff, (d >> 16) & 0xff, d >> 24};
                for (int i = 0; i < 3; ++i) c[i] += ((255 - c[i]) * sa) >> 8;
                c[3] = sa + ((c[3] * (255 - sa)) >> 8);
                p[x] = c[0] | c[1] << 8 | c[2] << 16 | c[3] << 24;
            }
        }
    }

    static std::vector<SDL_FPoint> RoundedContour(SDL_FRect r, float radius) {
        radius = std::max(0.f, std::min({radius, r.w / 2, r.h / 2}));
        std::vector<SDL_FPoint> pts;
        const int seg = radius < 3 ? 1 : 6;
        const float pi = 3.14159265f;
        struct Corner {
            float cx, cy, a0;
        } corners[4] = {{r.x + r.w - radius, r.y + radius, -pi / 2},
                        {r.x + r.w - radius, r.y + r.h - radius, 0},
                        {r.x + radius, r.y + r.h - radius, pi / 2},
                        {r.x + radius, r.y + radius, pi}};
        for (auto& c : corners)
            for (int i = 0; i <= seg; ++i) {
                float a = c.a0 + (pi / 2) * static_cast<float>(i) / static_cast<float>(seg);
                pts.push_back({c.cx + radius * std::cos(a), c.cy + radius * std::sin(a)});
            }
        return pts;
    }

    void Fan(SDL_FPoint center, const std::vector<SDL_FPoint>& pts, SDL_Color col, bool closed) {
        if (pts.size() < 2) return;
        std::vector<SDL_Vertex> v;
        v.push_back({center, col, {0, 0}});
        for (auto& p : pts) v.push_back({p, col, {0, 0}});
        std::vector<int> idx;
        int n = static_cast<int>(pts.size());
        for (int i = 0; i + 1 < n; ++i) idx.insert(idx.end(), {0, i + 1, i + 2});
        if (closed) idx.insert(idx.end(), {0, n, 1});
        SDL_RenderGeometry(r_, nullptr, v.data(), static_cast<int>(v.size()), idx.data(),
                           static_cast<int>(idx.size()));
    }

    // A tidy panel: filled rounded rectangle with a thin darker border. The
    // border's straight runs are rectangles (long thin triangles rasterise
    // unevenly) and its corners arcs.
    void Panel(SDL_FRect r, Color fill, Color border, float radius) {
        if (r.w <= 0.5f || r.h <= 0.5f) return;
        // Whole pixels: the border's runs and arcs then meet exactly.
        float x0 = std::round(r.x), y0 = std::round(r.y);
        r = {x0, y0, std::max(1.f, std::round(r.x + r.w) - x0), std::max(1.f, std::round(r.y + r.h) - y0)};
        radius = std::round(radius);
        float bw = std::round(std::clamp(1.5f * Px(), 1.f, 3.f));
        SDL_Color f = ToSdl(fill), b = ToSdl(border);
        if (r.w <= 2 * bw + 1 || r.h <= 2 * bw + 1) {
            // Too small for a border: a plain rectangle.
            ShapeRects(&r, 1, f);
            return;
        }
        radius = std::max(bw, std::min({radius, r.w / 2, r.h / 2}));
        if (radius != std::floor(radius)) {
            // Half-pixel corners (an odd side shorter than two radii) do not
            // split into whole-pixel pieces.
            PanelShape(r, f, b, radius, bw);
            return;
        }
        // The straight parts as rectangles, the corners from a picture of
        // them made once per size and colours: the same pixels as the shape
        // drawn whole, without rasterising a fan over the whole panel.
        SDL_FRect inner[3] = {{r.x + radius, r.y + bw, r.w - 2 * radius, r.h - 2 * bw},
                              {r.x + bw, r.y + radius, radius - bw, r.h - 2 * radius},
                              {r.x + r.w - radius, r.y + radius, radius - bw, r.h - 2 * radius}};
        ShapeRects(inner, 3, f);
        SDL_FRect runs[4] = {{r.x + radius, r.y, r.w - 2 * radius, bw},
                             {r.x + radius, r.y + r.h - bw, r.w - 2 * radius, bw},
                             {r.x, r.y + radius, bw, r.h - 2 * radius},
                             {r.x + r.w - bw, r.y + radius, bw, r.h - 2 * radius}};
        FillRects(runs, 4, b);
        SDL_Texture* corners = Corners(static_cast<int>(radius), static_cast<int>(bw), f, b);
        if (!corners) {
            PanelShape(r, f, b, radius, bw);
            return;
        }
        int k = static_cast<int>(radius);
        const SDL_Rect src[4] = {{0, 0, k, k}, {k, 0, k, k}, {0, k, k, k}, {k, k, k, k}};
        const SDL_FRect dst[4] = {{r.x, r.y, radius, radius},
                                  {r.x + r.w - radius, r.y, radius, radius},
                                  {r.x, r.y + r.h - radius, radius, radius},
                                  {r.x + r.w - radius, r.y + r.h - radius, radius, radius}};
        for (int i = 0; i < 4; ++i) SDL_RenderCopyF(r_, corners, &src[i], &dst[i]);
    }

    // Rectangles in one colour: opaque ones replace the pixels (the fast
    // path of the software renderer), others blend.
    void FillRects(const SDL_FRect* rects, int n, SDL_Color c) {
        if (direct_ && c.a == 255) {
            for (int i = 0; i < n; ++i) DirectFill(Cut(rects[i], true), c);
            return;
        }
        SDL_SetRenderDrawBlendMode(r_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectsF(r_, rects, n);
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    }

    // Whole-pixel rectangles of a shape's fill, the same pixels as the
    // shape's triangles give: opaque ones written at once; translucent ones
    // blended as the triangles are (a picture of the colour blitted over),
    // from a tile of the colour.
    void ShapeRects(const SDL_FRect* rects, int n, SDL_Color c) {
        if (c.a == 255) {
            FillRects(rects, n, c);
            return;
        }
        if (c.a == 0) return;
        SDL_Texture* tile = direct_ ? nullptr : Tile(c);
        if (!direct_ && !tile) {
            for (int i = 0; i < n; ++i) {
                const SDL_FRect& q = rects[i];
                Fan({q.x + q.w / 2, q.y + q.h / 2}, RoundedContour(q, 0), c, true);
            }
            return;
        }
        for (int i = 0; i < n; ++i) {
            const SDL_FRect& q = rects[i];
            for (float y = q.y; y < q.y + q.h; y += kTile)
                for (float x = q.x; x < q.x + q.w; x += kTile) {
                    float w = std::min<float>(kTile, q.x + q.w - x),
                          h = std::min<float>(kTile, q.y + q.h - y);
                    SDL_Rect src{0, 0, static_cast<int>(w), static_cast<int>(h)};
                    SDL_FRect dst{x, y, w, h};
                    if (!direct_) {
                        SDL_RenderCopyF(r_, tile, &src, &dst);
                    } else if (src.w > 0 && src.h > 0) {
                        // The tile's part, unscaled where SDL puts it, blended as the tile is.
                        SDL_Rect at = Cut(dst, false);
                        DirectTile({at.x, at.y, src.w, src.h}, c);
                    }
                }
        }
    }

    static constexpr int kTile = 128;
    SDL_Texture* Tile(SDL_Color c) {
        uint32_t key = static_cast<uint32_t>(c.r) << 24 | static_cast<uint32_t>(c.g) << 16 |
                       static_cast<uint32_t>(c.b) << 8 | c.a;
        auto it = tiles_.find(key);
        if (it == tiles_.end()) {
            SDL_Texture* tex =
                SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kTile, kTile);
            if (tex) {
                std::vector<unsigned char> px(static_cast<size_t>(kTile) * kTile * 4);
                for (size_t i = 0; i < px.size(); i += 4) {
                    px[i] = c.r;
                    px[i + 1] = c.g;
                    px[i + 2] = c.b;
                    px[i + 3] = c.a;
                }
                SDL_UpdateTexture(tex, nullptr, px.data(), kTile * 4);
                SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            }
            it = tiles_.emplace(key, Cached{tex, frame_}).first;
            DropOldestTile();
        }
        it->second.used = frame_;
        return it->second.tex;
    }
    // A fade makes a new colour every frame, 64 KB a tile: past the bound the
    // tile longest unused goes (one used in this frame stays; it is made
    // again, the same, when it comes back).
    static constexpr size_t kMaxTiles = 48;
    void DropOldestTile() {
        if (tiles_.size() <= kMaxTiles) return;
        auto oldest = tiles_.end();
        for (auto t = tiles_.begin(); t != tiles_.end(); ++t)
            if (t->second.used < frame_ && (oldest == tiles_.end() || t->second.used < oldest->second.used))
                oldest = t;
        if (oldest == tiles_.end()) return;
        if (oldest->second.tex) SDL_DestroyTexture(oldest->second.tex);
        tiles_.erase(oldest);
    }

    // The whole panel as one shape: the fill's fan, the border's runs and arcs.
    void PanelShape(SDL_FRect r, SDL_Color f, SDL_Color b, float radius, float bw) {
        SDL_FRect in{r.x + bw, r.y + bw, r.w - 2 * bw, r.h - 2 * bw};
        Fan({r.x + r.w / 2, r.y + r.h / 2}, RoundedContour(in, radius - bw), f, true);
        SDL_SetRenderDrawColor(r_, b.r, b.g, b.b, b.a);
        SDL_FRect runs[4] = {{r.x + radius, r.y, r.w - 2 * radius, bw},
                             {r.x + radius, r.y + r.h - bw, r.w - 2 * radius, bw},
                             {r.x, r.y + radius, bw, r.h - 2 * radius},
                             {r.x + r.w - bw, r.y + radius, bw, r.h - 2 * radius}};
        SDL_RenderFillRectsF(r_, runs, 4);
        const float pi = 3.14159265f;
        struct Corner {
            float cx, cy, a0;
        } corners[4] = {{r.x + r.w - radius, r.y + radius, -pi / 2},
                        {r.x + r.w - radius, r.y + r.h - radius, 0},
                        {r.x + radius, r.y + r.h - radius, pi / 2},
                        {r.x + radius, r.y + radius, pi}};
        const int seg = 6;
        for (auto& c : corners) {
            std::vector<SDL_Vertex> v;
            std::vector<int> idx;
            for (int i = 0; i <= seg; ++i) {
                float a = c.a0 + (pi / 2) * static_cast<float>(i) / seg;
                float ca = std::cos(a), sa = std::sin(a);
                v.push_back({{c.cx + radius * ca, c.cy + radius * sa}, b, {0, 0}});
                v.push_back({{c.cx + (radius - bw) * ca, c.cy + (radius - bw) * sa}, b, {0, 0}});
                if (i > 0) {
                    int k = 2 * i;
                    idx.insert(idx.end(), {k - 2, k - 1, k, k, k - 1, k + 1});
                }
            }
            SDL_RenderGeometry(r_, nullptr, v.data(), static_cast<int>(v.size()), idx.data(),
                               static_cast<int>(idx.size()));
        }
    }

    // A panel of 2 x 2 radii drawn whole, without blending, into a picture:
    // its four quarters are the corners of every panel of that radius,
    // border width and colours. Kept while in use.
    SDL_Texture* Corners(int radius, int bw, SDL_Color f, SDL_Color b) {
        auto pack = [](SDL_Color c) {
            return static_cast<uint32_t>(c.r) << 24 | static_cast<uint32_t>(c.g) << 16 |
                   static_cast<uint32_t>(c.b) << 8 | c.a;
        };
        auto key = std::make_tuple(radius, bw, pack(f), pack(b));
        auto it = corners_.find(key);
        if (it == corners_.end()) {
            SDL_Texture* tex = nullptr;
            if (cornersFailed_ == 0)
                tex = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, 2 * radius,
                                        2 * radius);
            if (tex) {
                SDL_Texture* target = SDL_GetRenderTarget(r_);
                SDL_Rect clip;
                SDL_RenderGetClipRect(r_, &clip);
                bool clipped = SDL_RenderIsClipEnabled(r_);
                SDL_SetRenderTarget(r_, tex);
                SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(r_, 0, 0, 0, 0);
                SDL_RenderClear(r_);
                PanelShape({0, 0, 2.f * radius, 2.f * radius}, f, b, static_cast<float>(radius),
                           static_cast<float>(bw));
                SDL_SetRenderTarget(r_, target);
                SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
                SDL_RenderSetClipRect(r_, clipped ? &clip : nullptr);
                SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            } else {
                cornersFailed_ = 1;  // no render targets here: panels are drawn whole
            }
            it = corners_.emplace(key, Cached{tex, 0}).first;
        }
        it->second.used = frame_;
        return it->second.tex;
    }
    // The part of a rectangle a radial fill shows: a pie from 12 o'clock, clockwise.
    void Pie(SDL_FRect r, float amount, bool invert, Color fill) {
        SDL_FPoint c{r.x + r.w / 2, r.y + r.h / 2};
        const float pi = 3.14159265f;
        int steps = std::max(2, static_cast<int>(64 * amount));
        std::vector<SDL_FPoint> pts;
        for (int i = 0; i <= steps; ++i) {
            float t = amount * static_cast<float>(i) / static_cast<float>(steps);
            float a = (invert ? -1.f : 1.f) * t * 2 * pi;
            float dx = std::sin(a), dy = -std::cos(a);
            // Out to the rectangle's edge along that direction.
            float sx = dx != 0 ? (r.w / 2) / std::fabs(dx) : 1e9f;
            float sy = dy != 0 ? (r.h / 2) / std::fabs(dy) : 1e9f;
            float s = std::min(sx, sy);
            pts.push_back({c.x + dx * s, c.y + dy * s});
        }
        Fan(c, pts, ToSdl(fill), false);
    }

    // A picture: its texture for the renderer, and headless its pixels
    // (the texture is then made from them when first drawn through the
    // renderer).
    struct PictureImage {
        SDL_Texture* tex = nullptr;
        SDL_Surface* pixels = nullptr;  // RGBA32
        int w = 0, h = 0;
    };

    // A picture from its PNG file (null when it has none or it cannot be read).
    PictureImage* Picture(const std::string& file) {
        if (file.empty()) return nullptr;
        auto it = pictures_.find(file);
        if (it != pictures_.end()) return it->second.w > 0 ? &it->second : nullptr;
        PictureImage& pic = pictures_[file];
        std::vector<unsigned char> rgba;
        std::string why;
        if (!ReadPng(file, pic.w, pic.h, rgba, &why)) {
            Log::Error("picture " + file + " cannot be drawn: " + why);
            pic = {};
            return nullptr;
        }
        if (surface_) {
            pic.pixels = SDL_CreateRGBSurfaceWithFormat(0, pic.w, pic.h, 32, SDL_PIXELFORMAT_RGBA32);
            if (pic.pixels)
                for (int y = 0; y < pic.h; ++y)
                    std::memcpy(static_cast<unsigned char*>(pic.pixels->pixels) +
                                    static_cast<ptrdiff_t>(y) * pic.pixels->pitch,
                                rgba.data() + static_cast<size_t>(y) * pic.w * 4,
                                static_cast<size_t>(pic.w) * 4);
        }
        if (!pic.pixels) pic.tex = MakePictureTexture(pic.w, pic.h, rgba.data(), pic.w * 4);
        if (!pic.pixels && !pic.tex) pic = {};
        return pic.w > 0 ? &pic : nullptr;
    }
    SDL_Texture* MakePictureTexture(int w, int h, const void* rgba, int pitch) {
        SDL_Texture* tex = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
        if (tex) {
            SDL_UpdateTexture(tex, nullptr, rgba, pitch);
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
        }
        return tex;
    }
    SDL_Texture* PictureTexture(PictureImage* pic) {
        if (!pic->tex && pic->pixels)
            pic->tex = MakePictureTexture(pic->w, pic->h, pic->pixels->pixels, pic->pixels->pitch);
        return pic->tex;
    }

    // A part of a picture at a place, tinted and faded (as SDL_RenderCopyF).
    // Directly where SDL's steps are known: unscaled, clipped as a blit
    // is; scaled, when the place lies wholly inside the clip, where SDL
    // stretches the part linearly into a picture of the place's size and
    // blits that.
    void DrawPicture(PictureImage* pic, SDL_Rect src, SDL_FRect dst, SDL_Color k) {
        if (direct_ && pic->pixels) {
            SDL_Rect d = Cut(dst, false), in;
            if (d.w == src.w && d.h == src.h) {
                DirectPicture(pic->pixels, src, d, k);
                return;
            }
            if (d.w > 0 && d.h > 0 && SDL_IntersectRect(&d, &clip_, &in) && SDL_RectEquals(&in, &d)) {
                if (SDL_Surface* big = Stretched(pic, src, d.w, d.h)) {
                    DirectPicture(big, {0, 0, d.w, d.h}, d, k);
                    return;
                }
            }
        }
        SDL_Texture* tex = PictureTexture(pic);
        if (!tex) return;
        SDL_SetTextureColorMod(tex, k.r, k.g, k.b);
        SDL_SetTextureAlphaMod(tex, k.a);
        SDL_RenderCopyF(r_, tex, &src, &dst);
    }

    static size_t Bytes(const SDL_Surface* s) {
        return static_cast<size_t>(s->h) * s->pitch;
    }
    // A part of a picture stretched to a size, as SDL stretches it before
    // blitting; kept while drawn (an animated size makes a new one each
    // frame), at most kStretchedBytes of them, the longest unused going first.
    static constexpr size_t kStretchedBytes = 4u << 20;
    SDL_Surface* Stretched(PictureImage* pic, SDL_Rect src, int w, int h) {
        auto key = std::make_tuple(pic, src.x, src.y, src.w, src.h, w, h);
        auto it = stretched_.find(key);
        if (it == stretched_.end()) {
            if (static_cast<size_t>(w) * h * 4 > kStretchedBytes) return nullptr;
            SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
            SDL_Rect all{0, 0, w, h};
            if (!out || SDL_SoftStretchLinear(pic->pixels, &src, out, &all) != 0) {
                if (out) SDL_FreeSurface(out);
                return nullptr;
            }
            stretchedBytes_ += Bytes(out);
            it = stretched_.emplace(key, Stretch{out, frame_}).first;
            while (stretchedBytes_ > kStretchedBytes) {
                auto oldest = stretched_.end();
                for (auto t = stretched_.begin(); t != stretched_.end(); ++t)
                    if (t != it && (oldest == stretched_.end() || t->second.used < oldest->second.used))
                        oldest = t;
                if (oldest == stretched_.end()) break;
                stretchedBytes_ -= Bytes(oldest->second.pixels);
                SDL_FreeSurface(oldest->second.pixels);
                stretched_.erase(oldest);
            }
        }
        it->second.used = frame_;
        return it->second.pixels;
    }

    // The picture of an atlas sprite that shows a thing (the generated
    // BuildResData/ResUI/Sprite/<name>.png), null for the others. Looked up
    // once a name.
    PictureImage* SpritePicture(const std::string& name) {
        if (name.empty()) return nullptr;
        auto it = sprites_.find(name);
        if (it != sprites_.end()) return it->second;
        std::string file = Application::resourcePath() + "/BuildResData/ResUI/Sprite/" + name + ".png";
        // A sprite named after a card or portrait picture (a hero row's model
        // in a list) shows that picture.
        if (name.ends_with("_texpkg"))
            file = Application::resourcePath() + "/BuildResData/ResUI/Texture/" + name + ".png";
        else if (name.ends_with("_iconpkg"))
            file = Application::resourcePath() + "/ResIcon/" + name + ".png";
        std::error_code ec;
        PictureImage* pic = std::filesystem::is_regular_file(file, ec) ? Picture(file) : nullptr;
        sprites_[name] = pic;
        return pic;
    }

    void DrawImage(const ui::DrawItem& it) {
        using FD = ui::UIBasicSprite::FillDirection;
        PictureImage* shown = it.kind == ui::DrawItem::Kind::Texture  ? Picture(it.file)
                              : it.kind == ui::DrawItem::Kind::Sprite ? SpritePicture(it.name)
                                                                      : nullptr;
        {
            if (PictureImage* pic = shown) {
                const int tw = pic->w, th = pic->h;
                SDL_FRect dst = ToPx(it.rect);
                SDL_Rect src{0, 0, tw, th};
                if (it.type == ui::UIBasicSprite::Type::Filled && it.fillAmount < 1) {
                    if (it.fillDirection == FD::Horizontal) {
                        int sw = static_cast<int>(std::lround(tw * it.fillAmount));
                        float dw = dst.w * it.fillAmount;
                        if (it.invert) {
                            src.x = tw - sw;
                            dst.x += dst.w - dw;
                        }
                        src.w = sw;
                        dst.w = dw;
                    } else if (it.fillDirection == FD::Vertical) {
                        int sh = static_cast<int>(std::lround(th * it.fillAmount));
                        float dh = dst.h * it.fillAmount;
                        if (!it.invert) {
                            src.y = th - sh;
                            dst.y += dst.h - dh;
                        }
                        src.h = sh;
                        dst.h = dh;
                    }
                }
                if (src.w > 0 && src.h > 0) DrawPicture(pic, src, dst, ToSdl(it.color));
                return;
            }
        }
        Color base = it.kind == ui::DrawItem::Kind::Texture ? ui::SpriteColor("texture", it.name)
                                                            : ui::SpriteColor(it.atlas, it.name);
        Color fill{base.r * it.color.r, base.g * it.color.g, base.b * it.color.b, it.color.a};
        Color border{fill.r * 0.55f, fill.g * 0.55f, fill.b * 0.55f, std::min(1.f, it.color.a * 1.1f)};
        SDL_FRect r = ToPx(it.rect);
        float radius = std::min({18 * Px(), r.w * 0.22f, r.h * 0.22f});
        if (it.type == ui::UIBasicSprite::Type::Filled && it.fillAmount < 1) {
            if (it.fillDirection == FD::Horizontal) {
                float w = r.w * it.fillAmount;
                if (it.invert) r.x += r.w - w;
                r.w = w;
            } else if (it.fillDirection == FD::Vertical) {
                float h = r.h * it.fillAmount;
                if (!it.invert) r.y += r.h - h;
                r.h = h;
            } else {
                Pie(r, it.fillAmount, it.invert, fill);
                return;
            }
        }
        Panel(r, fill, border, radius);
        if (it.kind == ui::DrawItem::Kind::Texture && r.w > 40 && r.h > 24) {
            // Pictures show their name, as there is no art.
            int size = static_cast<int>(std::clamp(r.h / 6, 10.f, 22 * Px()));
            TextImage* img = Text(it.name, size, TTF_STYLE_NORMAL);
            if (img && img->made) {
                float w = std::min(static_cast<float>(img->w), r.w - 8);
                SDL_FRect dst{r.x + (r.w - w) / 2, r.y + (r.h - static_cast<float>(img->h)) / 2, w,
                              static_cast<float>(img->h)};
                BlitText(img, static_cast<int>(w), dst,
                         {255, 255, 255, static_cast<Uint8>(std::lround(170 * it.color.a))});
            }
        }
    }

    void DrawBar(const ui::DrawItem& it) {
        SDL_FRect r = ToPx(it.rect);
        float radius = std::min(r.h / 2, 10 * Px());
        Color back{0.12f, 0.13f, 0.16f, it.color.a};
        Panel(r, back, {0.45f, 0.47f, 0.52f, it.color.a}, radius);
        SDL_FRect f = r;
        float inset = std::clamp(2 * Px(), 1.f, 4.f);
        f.x += inset;
        f.y += inset;
        f.h -= 2 * inset;
        f.w = (r.w - 2 * inset) * std::clamp(it.value, 0.f, 1.f);
        Color fill{0.36f * it.color.r, 0.78f * it.color.g, 0.46f * it.color.b, it.color.a};
        if (f.w > 0.5f)
            Panel(f, fill, {fill.r * 0.6f, fill.g * 0.6f, fill.b * 0.6f, it.color.a}, radius - inset);
    }

    // Headless, a text keeps its coverage only (a quarter of the image's
    // bytes) and its picture is made from it when drawn through the renderer.
    TextImage* Text(const std::string& s, int px, int style) {
        auto key = std::make_tuple(s, px, style);
        auto it = texts_.find(key);
        if (it == texts_.end()) {
            TextImage img;
            TTF_Font* f = Fonts::Get().Font(px, style);
            if (f && !s.empty()) {
                SDL_Surface* surf = TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{255, 255, 255, 255});
                if (surf) {
                    img.made = true;
                    img.w = surf->w;
                    img.h = surf->h;
                    if (surface_ && !(img.alpha = Coverage(surf)).empty()) {
                        SDL_FreeSurface(surf);
                    } else {
                        img.tex = SDL_CreateTextureFromSurface(r_, surf);
                        SDL_FreeSurface(surf);
                        if (img.tex) SDL_SetTextureBlendMode(img.tex, SDL_BLENDMODE_BLEND);
                    }
                }
            }
            it = texts_.emplace(key, std::move(img)).first;
        }
        it->second.used = frame_;
        return &it->second;
    }
    // The alphas of a white text image; empty when it is not one.
    static std::vector<unsigned char> Coverage(SDL_Surface* surf) {
        if (surf->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(surf)) return {};
        std::vector<unsigned char> a(static_cast<size_t>(surf->w) * surf->h);
        for (int y = 0; y < surf->h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(
                static_cast<const unsigned char*>(surf->pixels) + static_cast<ptrdiff_t>(y) * surf->pitch);
            for (int x = 0; x < surf->w; ++x) {
                if ((row[x] & 0xffffff) != 0xffffff) return {};
                a[static_cast<size_t>(y) * surf->w + x] = static_cast<unsigned char>(row[x] >> 24);
            }
        }
        return a;
    }
    // The text's picture for the renderer: the image it was made from.
    SDL_Texture* TextTexture(TextImage* img) {
        if (img->tex || !img->made || img->alpha.empty()) return img->tex;
        SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, img->w, img->h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!surf) return nullptr;
        for (int y = 0; y < img->h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(surf->pixels) +
                                                    static_cast<ptrdiff_t>(y) * surf->pitch);
            for (int x = 0; x < img->w; ++x)
                row[x] =
                    static_cast<uint32_t>(img->alpha[static_cast<size_t>(y) * img->w + x]) << 24 | 0xffffff;
        }
        img->tex = SDL_CreateTextureFromSurface(r_, surf);
        SDL_FreeSurface(surf);
        if (img->tex) SDL_SetTextureBlendMode(img->tex, SDL_BLENDMODE_BLEND);
        return img->tex;
    }

    // The first `srcW` columns of a text's image at a place (as SDL_RenderCopyF).
    void BlitText(TextImage* img, int srcW, SDL_FRect dst, SDL_Color k) {
        if (!img || !img->made || srcW <= 0) return;
        if (direct_ && !img->alpha.empty()) {
            SDL_Rect d = Cut(dst, false);
            if (d.w != srcW || d.h != img->h) return;  // callers place it unscaled
            DirectText(*img, srcW, d.x, d.y, k);
            return;
        }
        SDL_Texture* tex = TextTexture(img);
        if (!tex) return;
        SDL_SetTextureColorMod(tex, k.r, k.g, k.b);
        SDL_SetTextureAlphaMod(tex, k.a);
        SDL_Rect src{0, 0, srcW, img->h};
        SDL_RenderCopyF(r_, tex, &src, &dst);
    }

    void DrawTextAt(TextImage* img, SDL_FRect box, Color c, float dx, float dy) {
        if (!img) return;
        SDL_FRect dst{box.x + dx, box.y + (box.h - static_cast<float>(img->h)) / 2 + dy,
                      static_cast<float>(img->w), static_cast<float>(img->h)};
        BlitText(img, img->w, dst, ToSdl(c));
    }

    void DrawText(const ui::DrawItem& it) {
        int px = static_cast<int>(std::lround(it.fontSize * Px()));
        if (px < 2) return;
        float ex = it.effectDistance.x * Px(), ey = it.effectDistance.y * Px();
        for (const auto& p : it.pieces) {
            int style = (p.bold ? TTF_STYLE_BOLD : 0) | (p.italic ? TTF_STYLE_ITALIC : 0) |
                        (p.underline ? TTF_STYLE_UNDERLINE : 0) | (p.strike ? TTF_STYLE_STRIKETHROUGH : 0);
            TextImage* img = Text(p.text, px, style);
            SDL_FRect box = ToPx(p.rect);
            Color ec = it.effectColor;
            ec.a *= p.color.a;
            if (it.effect == ui::UILabel::Effect::Shadow) {
                DrawTextAt(img, box, ec, ex, ey);
            } else if (it.effect == ui::UILabel::Effect::Outline) {
                for (auto [dx, dy] : {std::pair{ex, ey}, {-ex, ey}, {ex, -ey}, {-ex, -ey}})
                    DrawTextAt(img, box, ec, dx, dy);
            }
            DrawTextAt(img, box, p.color, 0, 0);
        }
    }

    void Draw(const ui::DrawItem& it) {
        SetClip(it.clip);
        switch (it.kind) {
            case ui::DrawItem::Kind::Sprite:
            case ui::DrawItem::Kind::Texture:
                DrawImage(it);
                break;
            case ui::DrawItem::Kind::Text:
                DrawText(it);
                break;
            case ui::DrawItem::Kind::Bar:
                DrawBar(it);
                break;
            case ui::DrawItem::Kind::Fill: {
                SDL_FRect r = ToPx(it.rect);
                FillRects(&r, 1, ToSdl(it.color));
                break;
            }
        }
    }

    struct Cached {
        SDL_Texture* tex = nullptr;
        int64_t used = 0;
    };
    SDL_Renderer* r_;
    SDL_Surface* surface_;  // the renderer's target surface when it is ours (headless)
    bool direct_ = false;   // this frame writes into surface_ itself
    SDL_Rect clip_{};       // surface_'s clip as SDL sets it from the renderer's
    int64_t frame_ = 0;
    std::vector<ui::DrawItem> last_;  // what the target shows
    Vector2 lastScreen_;
    float lastScale_ = 0;
    bool lastValid_ = false;
    int cornersFailed_ = 0;
    std::map<std::tuple<int, int, uint32_t, uint32_t>, Cached> corners_;
    std::map<uint32_t, Cached> tiles_;
    std::map<std::tuple<std::string, int, int>, TextImage> texts_;
    std::map<std::string, PictureImage> pictures_;
    std::map<std::string, PictureImage*> sprites_;  // owned by pictures_
    struct Stretch {
        SDL_Surface* pixels = nullptr;
        int64_t used = 0;
    };
    std::map<std::tuple<PictureImage*, int, int, int, int, int, int>, Stretch> stretched_;
    size_t stretchedBytes_ = 0;
};

// --- sound ---------------------------------------------------------------------------------

// SDL's audio device fed by our mixer (window runs only; headless stays on
// the engine's recording backend). A device that cannot be opened is told
// once a process and the game goes on silent.
class SdlAudio {
  public:
    ~SdlAudio() { Close(); }
    void Open() {
        Close();
        static bool told = false;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            if (!told)
                Log::Warning(std::string("no audio device: the game is silent (") + SDL_GetError() + ")");
            told = true;
            return;
        }
        up_ = true;
        SDL_AudioSpec want{}, have{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;
        want.callback = &SdlAudio::Fill;
        want.userdata = this;
        // The mixer makes mono 16-bit at this rate; SDL converts for the device.
        mixer_ = std::make_unique<AudioMixer>(want.freq);
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) {
            if (!told)
                Log::Warning(std::string("no audio device: the game is silent (") + SDL_GetError() + ")");
            told = true;
            Close();
            return;
        }
        SDL_PauseAudioDevice(device_, 0);
    }
    // Once a frame: the sources' state to the device.
    void Sync() {
        if (mixer_ && device_) mixer_->Sync(AudioBackend::Voices());
    }
    void Close() {
        if (device_) SDL_CloseAudioDevice(device_);
        device_ = 0;
        mixer_.reset();
        if (up_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        up_ = false;
    }

  private:
    static void Fill(void* self, Uint8* stream, int len) {
        auto* a = static_cast<SdlAudio*>(self);
        a->mixer_->Mix(reinterpret_cast<int16_t*>(stream), len / 2);
    }
    bool up_ = false;
    SDL_AudioDeviceID device_ = 0;
    std::unique_ptr<AudioMixer> mixer_;
};

// --- the backend -----------------------------------------------------------------------------

// Whether the machine has a GPU driver: on Linux a DRM render node. Without
// one an accelerated renderer is OpenGL in a software rasteriser, far larger
// and no faster than SDL's own software renderer.
bool HasGpuDriver() {
#ifdef __linux__
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/dev/dri", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        if (it->path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
#else
    return true;
#endif
}

// The window's renderer: QORV_RENDERER=software or accelerated chooses; by
// default (auto) accelerated where a GPU driver exists, else software.
SDL_Renderer* CreateWindowRenderer(SDL_Window* window) {
    const char* env = std::getenv("QORV_RENDERER");
    std::string_view choice = env && *env ? env : "auto";
    if (choice != "auto" && choice != "software" && choice != "accelerated") {
        Log::Warning("QORV_RENDERER=" + std::string(choice) +
                     " is not one of auto, software, accelerated: choosing automatically");
        choice = "auto";
    }
    bool software = choice == "software" || (choice == "auto" && !HasGpuDriver());
    SDL_Renderer* r = nullptr;
    if (software) {
        // SDL would otherwise back the window's surface with an accelerated
        // renderer, loading OpenGL after all.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!r && !software) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (r) {
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(r, &info) == 0 && info.name)
            Log::Info(std::string("renderer: ") + info.name + " (QORV_RENDERER=" + std::string(choice) + ")");
    }
    return r;
}

class SdlBackend : public RenderBackend {
  public:
    ~SdlBackend() override { Close(); }

    bool Open(int screenWidth, int screenHeight, bool headless, const std::string& title) override {
        Close();
        headless_ = headless;
        int w = std::max(16, screenWidth), h = std::max(16, screenHeight);
        if (!Fonts::Get().Init()) return false;
        fontsUp_ = true;
        if (headless) {
            // The offscreen surface is made at the first drawing (a
            // screenshot): measuring texts needs only the fonts.
            Screen::SetScreenSize(w, h);
            ui::SetTextMeasurer(MeasureWithFont);
            return true;
        } else {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail("video");
            videoUp_ = true;
            // With no display server SDL falls back to a driver whose windows
            // nobody sees; only a run that asked for one by name takes it.
            const char* driver = SDL_GetCurrentVideoDriver();
            const char* asked = std::getenv("SDL_VIDEODRIVER");
            bool invisible =
                driver && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy");
            if (invisible && !(asked && *asked)) {
                const char* display = std::getenv("DISPLAY");
                Log::Warning(std::string("no display server answers") +
                             (display && *display ? std::string(" at DISPLAY=") + display : std::string()) +
                             " (SDL's video driver is \"" + driver + "\")");
                Close();
                return false;
            }
            // A window of the given size (--screen), else a portrait window of
            // the design's shape scaled to fit the desktop.
            int ww = screenWidth, wh = screenHeight;
            if (ww <= 0 || wh <= 0) {
                w = ui::UIRoot::kDesignWidth;
                h = ui::UIRoot::kDesignHeight;
                SDL_Rect usable{0, 0, w, h};
                SDL_GetDisplayUsableBounds(0, &usable);
                float fit = std::min({1.f, 0.92f * static_cast<float>(usable.h) / static_cast<float>(h),
                                      0.92f * static_cast<float>(usable.w) / static_cast<float>(w)});
                ww = std::max(64, static_cast<int>(static_cast<float>(w) * fit));
                wh = std::max(64, static_cast<int>(static_cast<float>(h) * fit));
            }
            window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh,
                                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
            if (!window_) return Fail("window");
            renderer_ = CreateWindowRenderer(window_);
            if (!renderer_) return Fail("renderer");
            SDL_StartTextInput();
            audio_.Open();
        }
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        painter_ = std::make_unique<Painter>(renderer_);
        UpdateScreenSize();
        FollowTarget();
        ui::SetTextMeasurer(MeasureWithFont);
        return true;
    }

    void PumpEvents() override {
        if (headless_) return;
        SDL_Event e;
        while (SDL_PollEvent(&e)) Handle(e);
    }

    void Render() override {
        if (!painter_ && !headless_) return;
        FollowTarget();
        if (!painter_) return;
        if (window_) {
            if (DrawWindowFrame(false)) SDL_RenderPresent(renderer_);
        } else {
            painter_->Frame();
        }
        rendered_ = true;
        audio_.Sync();
    }

    void ForgetLastFrame() override {
        if (painter_) painter_->ForgetLastFrame();
    }

    bool SavePng(const std::string& path) override {
        if (headless_ && !rendered_) Render();
        if (!renderer_) return false;
        if (surface_) {
            if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
            bool ok = WritePng(path, surface_->w, surface_->h,
                               static_cast<const unsigned char*>(surface_->pixels), surface_->pitch);
            if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
            return ok;
        }
        // A window: the frame drawn by the window's own renderer, read back
        // from its drawable before it is shown, so the file is what the
        // player sees.
        FollowTarget();
        if (!painter_) return false;
        DrawWindowFrame(true);
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (!s) return false;
        bool read =
            SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0;
        SDL_RenderPresent(renderer_);
        if (!read) Log::Error(std::string("the window's frame could not be read back: ") + SDL_GetError());
        bool ok = read && WritePng(path, s->w, s->h, static_cast<const unsigned char*>(s->pixels), s->pitch);
        SDL_FreeSurface(s);
        return ok;
    }

    void Close() override {
        audio_.Close();
        painter_.reset();
        if (frame_) SDL_DestroyTexture(frame_);
        frame_ = nullptr;
        frameFailed_ = false;
        if (renderer_) SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        if (window_) SDL_DestroyWindow(window_);
        window_ = nullptr;
        if (surface_) SDL_FreeSurface(surface_);
        surface_ = nullptr;
        if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoUp_ = false;
        if (fontsUp_) {
            ui::SetTextMeasurer(nullptr);
            Fonts::Get().Quit();
        }
        fontsUp_ = false;
        rendered_ = false;
    }

  private:
    bool Fail(const char* what) {
        Log::Error(std::string("SDL ") + what + " could not be created: " + SDL_GetError());
        Close();
        return false;
    }

    // The window's drawable area is the engine's screen size.
    void UpdateScreenSize() {
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w > 0 && h > 0) Screen::SetScreenSize(w, h);
    }

    // Draws at the engine's render target size (the game may set a resolution
    // apart from the window): the window scales it to fit, with SDL mapping
    // mouse positions back; headless, the surface takes that size.
    void FollowTarget() {
        int tw = std::max(16, Screen::width()), th = std::max(16, Screen::height());
        if (window_) {
            if (frame_ && frameW_ == tw && frameH_ == th) return;
            if (frame_) SDL_DestroyTexture(frame_);
            frame_ = frameFailed_ ? nullptr
                                  : SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                                      SDL_TEXTUREACCESS_TARGET, tw, th);
            frameW_ = tw;
            frameH_ = th;
            if (painter_) painter_->ForgetLastFrame();  // a new frame texture holds nothing yet
            if (frame_) {
                SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
                SDL_SetTextureScaleMode(frame_, SDL_ScaleModeLinear);
                return;
            }
            // No render targets: the renderer scales every piece itself.
            frameFailed_ = true;
            SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
            SDL_RenderSetLogicalSize(renderer_, tw, th);
            return;
        }
        if (headless_ && (!surface_ || surface_->w != tw || surface_->h != th)) {
            painter_.reset();
            if (renderer_) SDL_DestroyRenderer(renderer_);
            if (surface_) SDL_FreeSurface(surface_);
            renderer_ = nullptr;
            surface_ = SDL_CreateRGBSurfaceWithFormat(0, tw, th, 32, SDL_PIXELFORMAT_RGBA32);
            if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
            if (!renderer_) {
                Fail("offscreen surface");
                return;
            }
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            painter_ = std::make_unique<Painter>(renderer_, surface_);
            rendered_ = false;
        }
    }

    // Where the frame shows in the window's drawable: scaled to fit, centred.
    SDL_Rect FrameRect() const {
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer_, &ow, &oh);
        float k = std::min(static_cast<float>(ow) / static_cast<float>(frameW_),
                           static_cast<float>(oh) / static_cast<float>(frameH_));
        int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(frameW_) * k)));
        int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(frameH_) * k)));
        return {(ow - w) / 2, (oh - h) / 2, w, h};
    }

    // The frame is drawn at the render target's size, piece by piece on
    // whole pixels as headless, then scaled to the window as one picture:
    // scaling each piece on its own would round the edges of neighbouring
    // pieces apart and show the clear colour between them.
    // False when nothing changed since the last frame and the window still
    // shows it; `always` puts the frame on the window's drawable all the same
    // (to read it back).
    bool DrawWindowFrame(bool always) {
        if (!frame_) {
            if (always) painter_->ForgetLastFrame();  // the drawable may not hold it
            return painter_->Frame();
        }
        SDL_SetRenderTarget(renderer_, frame_);
        const bool drawn = painter_->Frame();
        SDL_SetRenderTarget(renderer_, nullptr);
        if (!drawn && !always) return false;
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 26, 29, 36, 255);
        SDL_RenderClear(renderer_);
        SDL_Rect dst = FrameRect();
        SDL_RenderCopy(renderer_, frame_, nullptr, &dst);
        return true;
    }

    // A window position (SDL's, in window units) to the frame's pixels.
    SDL_Point ToFrame(int x, int y) const {
        if (!frame_ || !window_) return {x, y};
        int ww = 0, wh = 0, ow = 0, oh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GetRendererOutputSize(renderer_, &ow, &oh);
        float px = ww > 0 ? static_cast<float>(x) * static_cast<float>(ow) / static_cast<float>(ww) : 0.f;
        float py = wh > 0 ? static_cast<float>(y) * static_cast<float>(oh) / static_cast<float>(wh) : 0.f;
        SDL_Rect d = FrameRect();
        return {static_cast<int>(std::floor((px - static_cast<float>(d.x)) * static_cast<float>(frameW_) /
                                            static_cast<float>(d.w))),
                static_cast<int>(std::floor((py - static_cast<float>(d.y)) * static_cast<float>(frameH_) /
                                            static_cast<float>(d.h)))};
    }

    void Pointer(PointerPhase phase, int x, int y) {
        SDL_Point p = ToFrame(x, y);
        PointerEvent ev{phase, {static_cast<float>(p.x), static_cast<float>(p.y)}, 0};
        try {
            Input::InjectPointer(ev);
        } catch (...) {
            Log::CurrentException();
        }
    }

    static KeyCode MapKey(SDL_Keycode k) {
        switch (k) {
            case SDLK_ESCAPE:
            case SDLK_AC_BACK:
                return KeyCode::Escape;
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
                return KeyCode::Return;
            case SDLK_SPACE:
                return KeyCode::Space;
            case SDLK_BACKSPACE:
                return KeyCode::Backspace;
            case SDLK_TAB:
                return KeyCode::Tab;
            case SDLK_UP:
                return KeyCode::UpArrow;
            case SDLK_DOWN:
                return KeyCode::DownArrow;
            case SDLK_LEFT:
                return KeyCode::LeftArrow;
            case SDLK_RIGHT:
                return KeyCode::RightArrow;
            default:
                return KeyCode::None;
        }
    }

    void Handle(const SDL_Event& e) {
        auto& h = Handlers();
        switch (e.type) {
            case SDL_QUIT:
                if (h.quit)
                    h.quit();
                else
                    World::Get().RequestQuit();
                break;
            case SDL_WINDOWEVENT:
                // Shown again, uncovered or resized: the window needs its frame again.
                ForgetLastFrame();
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESIZED) {
                    UpdateScreenSize();
                    if (h.resized) h.resized(ui::UIRoot::screenPixelWidth(), ui::UIRoot::screenPixelHeight());
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && h.focus) {
                    h.focus(true);
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && h.focus) {
                    h.focus(false);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) Pointer(PointerPhase::Press, e.button.x, e.button.y);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT)
                    Pointer(PointerPhase::Release, e.button.x, e.button.y);
                break;
            case SDL_MOUSEMOTION:
                Pointer(PointerPhase::Move, e.motion.x, e.motion.y);
                break;
            case SDL_TEXTINPUT:
                if (auto* in = ui::UIInput::selection()) in->Insert(e.text.text);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                bool down = e.type == SDL_KEYDOWN;
                SDL_Keycode k = e.key.keysym.sym;
                if (h.key) h.key(static_cast<int>(k), down);
                // Escape is the phone's back key; the game reads it from Input.
                if (e.key.repeat == 0)
                    if (KeyCode code = MapKey(k); code != KeyCode::None) Input::InjectKey(code, down);
                if (down && (k == SDLK_ESCAPE || k == SDLK_AC_BACK) && h.backKey) h.backKey();
                if (down)
                    if (auto* in = ui::UIInput::selection()) {
                        if (k == SDLK_BACKSPACE) in->Backspace();
                        if (k == SDLK_RETURN || k == SDLK_KP_ENTER) in->Submit();
                    }
                break;
            }
            default:
                break;
        }
    }

    bool headless_ = true;
    bool videoUp_ = false;
    bool fontsUp_ = false;
    bool rendered_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* frame_ = nullptr;  // a window's frame at the render target's size
    int frameW_ = 0, frameH_ = 0;
    bool frameFailed_ = false;
    std::unique_ptr<Painter> painter_;
    SdlAudio audio_;
};

}  // namespace

void InstallSdlBackend() {
    SetRenderBackendFactory([] { return std::unique_ptr<RenderBackend>(new SdlBackend()); });
}

void SetDirectDrawing(bool on) {
    DirectFlag() = on;
}

void SetBackendEventHandlers(BackendEventHandlers h) {
    Handlers() = std::move(h);
}

const std::string& DefaultFontPath() {
    static const std::string path = [] {
        if (const char* env = std::getenv("QORV_FONT"); env && *env) return std::string(env);
        for (const char* p : {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                              "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
                              "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"})
            if (std::filesystem::exists(p)) return std::string(p);
        return std::string("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
    }();
    return path;
}

bool ReadPng(const std::string& path, int& width, int& height, std::vector<unsigned char>& rgba,
             std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        width = height = 0;
        rgba.clear();
        return false;
    };
    // libpng's simplified reader keeps its error jumps inside libpng: a bad
    // file returns here with every buffer of ours intact.
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return fail(img.message);
    if (!Texture2D::SizeAllowed(img.width, img.height)) {
        std::string why = "a picture of " + std::to_string(img.width) + " x " + std::to_string(img.height) +
                          " pixels is larger than the engine draws";
        png_image_free(&img);
        return fail(why);
    }
    img.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, pixels.data(), 0, nullptr)) {
        std::string why = img.message;
        png_image_free(&img);
        return fail(why);
    }
    width = static_cast<int>(img.width);
    height = static_cast<int>(img.height);
    rgba = std::move(pixels);
    return true;
}

}  // namespace eng
