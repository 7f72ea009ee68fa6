// The shipped pictures and font (img/), read with Allegro's own loaders into memory bitmaps,
// checked against what the game needs of them: the files are there and decode, the state
// pictures fit the click areas of the map, and every fixed text of the game fits the window.
// Runs from the repository root so that the game's relative paths resolve.

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_image.h>
#include <allegro5/allegro_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "map_regions.h"
#include "state_catalogue.h"

namespace {

constexpr int kWindow = 600;
constexpr const char* kFontPath = "img/SHOWG.ttf";
// A pixel belongs to a picture's shape when at least half opaque.
constexpr std::uint8_t kOpaque = 128;

enum class Format { Png, Jpeg, TrueType };

struct FileCase {
    std::string path;
    Format format;
};

std::vector<FileCase> allFiles() {
    std::vector<FileCase> files = {
        {"img/carregando.png", Format::Png},  {"img/telaInicial.jpg", Format::Jpeg},
        {"img/barraTopo.png", Format::Png},   {"img/pergaminhoEstados.jpg", Format::Jpeg},
        {"img/mapaBrasil.jpg", Format::Jpeg}, {"img/barraInfo.png", Format::Png},
        {"img/telaWin.png", Format::Png},     {"img/telaLose.png", Format::Png},
        {kFontPath, Format::TrueType},
    };
    for (StateId id = 1; id <= kStateCount; ++id) {
        files.push_back({stateEntry(id).picturePath, Format::Png});
        files.push_back({stateEntry(id).redPicturePath, Format::Png});
    }
    return files;
}

std::vector<unsigned char> fileHead(const std::string& path, std::size_t n) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> head(n);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(n));
    head.resize(static_cast<std::size_t>(in.gcount()));
    return head;
}

bool startsWith(const std::vector<unsigned char>& head, const std::vector<unsigned char>& magic) {
    return head.size() >= magic.size() && std::equal(magic.begin(), magic.end(), head.begin());
}

bool hasMagic(const std::string& path, Format format) {
    const auto head = fileHead(path, 8);
    switch (format) {
    case Format::Png:
        return startsWith(head, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
    case Format::Jpeg:
        return startsWith(head, {0xFF, 0xD8, 0xFF});
    case Format::TrueType:
        return startsWith(head, {0x00, 0x01, 0x00, 0x00}) || startsWith(head, {'t', 'r', 'u', 'e'});
    }
    return false;
}

void initAllegro() {
    static bool done = false;
    if (done) {
        return;
    }
    ASSERT_TRUE(al_init());
    ASSERT_TRUE(al_init_image_addon());
    ASSERT_TRUE(al_init_font_addon());
    ASSERT_TRUE(al_init_ttf_addon());
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    done = true;
}

// A decoded picture as straight RGBA bytes, row by row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    bool empty() const { return width == 0; }
    const std::uint8_t* at(int x, int y) const {
        return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    }
    std::uint8_t alpha(int x, int y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : at(x, y)[3];
    }
};

Picture loadPicture(const std::string& path) {
    Picture pic;
    ALLEGRO_BITMAP* bmp = al_load_bitmap(path.c_str());
    if (bmp == nullptr) {
        return pic;
    }
    pic.width = al_get_bitmap_width(bmp);
    pic.height = al_get_bitmap_height(bmp);
    ALLEGRO_LOCKED_REGION* region =
        al_lock_bitmap(bmp, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_READONLY);
    if (region == nullptr) {
        al_destroy_bitmap(bmp);
        return Picture{};
    }
    pic.rgba.resize(static_cast<std::size_t>(pic.width) * pic.height * 4);
    for (int y = 0; y < pic.height; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(region->data) + y * region->pitch;
        std::copy(row, row + pic.width * 4, &pic.rgba[static_cast<std::size_t>(y) * pic.width * 4]);
    }
    al_unlock_bitmap(bmp);
    al_destroy_bitmap(bmp);
    return pic;
}

const Picture& cachedPicture(const std::string& path) {
    static std::map<std::string, Picture> cache;
    auto it = cache.find(path);
    if (it == cache.end()) {
        it = cache.emplace(path, loadPicture(path)).first;
    }
    return it->second;
}

// A state's shape in window pixels (the pictures are drawn at the window's origin).
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<bool> on;

    bool operator()(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               on[static_cast<std::size_t>(y) * width + x];
    }
};

Mask shapeOf(const Picture& pic) {
    Mask m{pic.width, pic.height, std::vector<bool>(pic.rgba.size() / 4)};
    for (int y = 0; y < pic.height; ++y) {
        for (int x = 0; x < pic.width; ++x) {
            m.on[static_cast<std::size_t>(y) * pic.width + x] = pic.at(x, y)[3] >= kOpaque;
        }
    }
    return m;
}

// Exact squared Euclidean distance transform along one line (lower envelope of parabolas).
void distanceLine(const std::vector<double>& f, std::vector<double>& d) {
    const int n = static_cast<int>(f.size());
    std::vector<int> v(n);
    std::vector<double> z(n + 1);
    auto meet = [&f](int q, int p) {
        return ((f[q] + double(q) * q) - (f[p] + double(p) * p)) / (2.0 * q - 2.0 * p);
    };
    int k = 0;
    v[0] = 0;
    z[0] = -std::numeric_limits<double>::infinity();
    z[1] = std::numeric_limits<double>::infinity();
    for (int q = 1; q < n; ++q) {
        double s = meet(q, v[k]);
        while (s <= z[k]) {
            --k;
            s = meet(q, v[k]);
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = std::numeric_limits<double>::infinity();
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < q) {
            ++k;
        }
        const double dq = q - v[k];
        d[q] = dq * dq + f[v[k]];
    }
}

// Squared distance from each pixel of the shape to the nearest pixel outside it; everything
// beyond the picture's edges counts as outside. Indexed like the mask.
std::vector<double> depthSquared(const Mask& m) {
    const int w = m.width + 2;
    const int h = m.height + 2;
    const double inf = 1e18;
    std::vector<double> grid(static_cast<std::size_t>(w) * h, 0.0);
    for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) {
            grid[static_cast<std::size_t>(y + 1) * w + x + 1] = m(x, y) ? inf : 0.0;
        }
    }
    std::vector<double> f, d;
    f.resize(h);
    d.resize(h);
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            f[y] = grid[static_cast<std::size_t>(y) * w + x];
        }
        distanceLine(f, d);
        for (int y = 0; y < h; ++y) {
            grid[static_cast<std::size_t>(y) * w + x] = d[y];
        }
    }
    f.resize(w);
    d.resize(w);
    for (int y = 0; y < h; ++y) {
        std::copy(&grid[static_cast<std::size_t>(y) * w],
                  &grid[static_cast<std::size_t>(y) * w] + w, f.begin());
        distanceLine(f, d);
        std::copy(d.begin(), d.end(), &grid[static_cast<std::size_t>(y) * w]);
    }
    std::vector<double> out(static_cast<std::size_t>(m.width) * m.height);
    for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) {
            out[static_cast<std::size_t>(y) * m.width + x] =
                grid[static_cast<std::size_t>(y + 1) * w + x + 1];
        }
    }
    return out;
}

class ArtTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { initAllegro(); }
};

TEST_F(ArtTest, EveryFileIsThereInItsFormatAndDecodes) {
    for (const FileCase& file : allFiles()) {
        SCOPED_TRACE(file.path);
        ASSERT_TRUE(std::ifstream(file.path).good()) << "missing: run tools/build-img";
        EXPECT_TRUE(hasMagic(file.path, file.format));
        if (file.format == Format::TrueType) {
            for (int size : {26, 40}) {
                ALLEGRO_FONT* font = al_load_font(file.path.c_str(), size, 0);
                EXPECT_NE(font, nullptr) << "size " << size;
                if (font != nullptr) {
                    al_destroy_font(font);
                }
            }
        } else {
            const Picture& pic = cachedPicture(file.path);
            ASSERT_FALSE(pic.empty());
            EXPECT_LE(pic.width, kWindow);
            EXPECT_LE(pic.height, kWindow);
        }
    }
}

TEST_F(ArtTest, FullScreenPicturesCoverWhatTheGameDrawsThem) {
    struct SizeCase {
        const char* path;
        int minWidth, minHeight;
    };
    // The start picture is drawn at (0, 20) and must hide whatever was on screen before.
    const SizeCase cases[] = {
        {"img/mapaBrasil.jpg", 600, 600},
        {"img/pergaminhoEstados.jpg", 600, 600},
        {"img/telaInicial.jpg", 600, 580},
        {"img/barraTopo.png", 600, 1},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.path);
        const Picture& pic = cachedPicture(c.path);
        ASSERT_FALSE(pic.empty());
        EXPECT_GE(pic.width, c.minWidth);
        EXPECT_GE(pic.height, c.minHeight);
    }
}

TEST_F(ArtTest, StatePicturesHoldOnlyTheirStateAndMatchTheirRedTwins) {
    std::vector<int> owners(kWindow * kWindow, 0);
    for (StateId id = 1; id <= kStateCount; ++id) {
        const StateEntry& e = stateEntry(id);
        SCOPED_TRACE(e.code);
        const Picture& found = cachedPicture(e.picturePath);
        const Picture& red = cachedPicture(e.redPicturePath);
        ASSERT_FALSE(found.empty());
        ASSERT_FALSE(red.empty());
        ASSERT_EQ(found.width, red.width);
        ASSERT_EQ(found.height, red.height);

        bool touchesRight = false, touchesBottom = false, sameAlpha = true;
        long shape = 0;
        double foundRed = 0, foundGreen = 0, redRed = 0, redGreen = 0;
        for (int y = 0; y < found.height; ++y) {
            for (int x = 0; x < found.width; ++x) {
                const std::uint8_t* f = found.at(x, y);
                const std::uint8_t* r = red.at(x, y);
                sameAlpha = sameAlpha && f[3] == r[3];
                touchesRight = touchesRight || (x == found.width - 1 && f[3] > 0);
                touchesBottom = touchesBottom || (y == found.height - 1 && f[3] > 0);
                if (f[3] >= kOpaque) {
                    ++shape;
                    ++owners[y * kWindow + x];
                    foundRed += f[0];
                    foundGreen += f[1];
                    redRed += r[0];
                    redGreen += r[1];
                }
            }
        }
        EXPECT_TRUE(sameAlpha) << "the red twin's shape differs";
        EXPECT_GT(shape, 0);
        // Cropped to the state's far edges, no wider, no taller.
        EXPECT_TRUE(touchesRight);
        EXPECT_TRUE(touchesBottom);
        // Not a filled box: transparent around the state.
        EXPECT_LT(shape, 0.9 * found.width * found.height);
        if (shape > 0) {
            EXPECT_GT(foundGreen / shape, 120) << "found pictures are a bright gold";
            EXPECT_GT((redRed - redGreen) / shape, 100) << "missed pictures are red";
        }
    }
    const long overlaps = std::count_if(owners.begin(), owners.end(), [](int n) { return n > 1; });
    EXPECT_EQ(overlaps, 0) << "pixels drawn by two state pictures";
}

TEST_F(ArtTest, StatesAgreeWithTheClickAreasOfTheMap) {
    long totalPixels = 0, totalAgree = 0;
    std::printf("id code %-20s %7s %6s %10s %5s\n", "name", "pixels", "agree", "deepest", "hit");
    for (StateId id = 1; id <= kStateCount; ++id) {
        const StateEntry& e = stateEntry(id);
        SCOPED_TRACE(e.code);
        const Picture& pic = cachedPicture(e.picturePath);
        ASSERT_FALSE(pic.empty());
        const Mask m = shapeOf(pic);
        long pixels = 0, agree = 0;
        for (int y = 0; y < m.height; ++y) {
            for (int x = 0; x < m.width; ++x) {
                if (m(x, y)) {
                    ++pixels;
                    agree += hitTestMap(x, y) == id;
                }
            }
        }
        ASSERT_GT(pixels, 0);
        totalPixels += pixels;
        totalAgree += agree;

        // The deepest interior point(s): a click there must find the state.
        const std::vector<double> depth = depthSquared(m);
        const double deepest = *std::max_element(depth.begin(), depth.end());
        int firstX = -1, firstY = -1;
        bool allHit = true;
        for (int y = 0; y < m.height; ++y) {
            for (int x = 0; x < m.width; ++x) {
                if (depth[static_cast<std::size_t>(y) * m.width + x] == deepest) {
                    if (firstX < 0) {
                        firstX = x;
                        firstY = y;
                    }
                    allHit = allHit && hitTestMap(x, y) == id;
                }
            }
        }
        const double share = double(agree) / double(pixels);
        std::printf("%2d %-4s %-20s %7ld %6.3f  (%3d,%3d) %5s\n", id, e.code, e.name, pixels, share,
                    firstX, firstY, allHit ? "ok" : "MISS");
        EXPECT_TRUE(allHit) << "deepest point (" << firstX << "," << firstY << ") hits "
                            << hitTestMap(firstX, firstY);
        EXPECT_GE(share, 0.50);
    }
    const double total = double(totalAgree) / double(totalPixels);
    std::printf("total land agreement %.4f\n", total);
    EXPECT_GE(total, 0.75);
}

TEST_F(ArtTest, OverlaysLeaveTheMapVisible) {
    // State pixels of the map: under the info bar's panel or a banner they would be hidden.
    std::vector<bool> land(kWindow * kWindow, false);
    for (StateId id = 1; id <= kStateCount; ++id) {
        const Mask m = shapeOf(cachedPicture(stateEntry(id).picturePath));
        for (int y = 0; y < m.height; ++y) {
            for (int x = 0; x < m.width; ++x) {
                if (m(x, y)) {
                    land[y * kWindow + x] = true;
                }
            }
        }
    }
    struct OverlayCase {
        const char* path;
        std::uint8_t hides; // alpha from which the overlay hides what is under it
    };
    const OverlayCase cases[] = {
        {"img/barraInfo.png", 128}, {"img/telaWin.png", 200}, {"img/telaLose.png", 200}};
    for (const OverlayCase& c : cases) {
        SCOPED_TRACE(c.path);
        const Picture& pic = cachedPicture(c.path);
        ASSERT_FALSE(pic.empty());
        long hidden = 0;
        for (int y = 0; y < pic.height; ++y) {
            for (int x = 0; x < pic.width; ++x) {
                hidden += pic.at(x, y)[3] >= c.hides && land[y * kWindow + x];
            }
        }
        EXPECT_EQ(hidden, 0);
    }
}

struct Fonts {
    ALLEGRO_FONT* small = nullptr; // 26 px
    ALLEGRO_FONT* large = nullptr; // 40 px
    Fonts() {
        small = al_load_font(kFontPath, 26, 0);
        large = al_load_font(kFontPath, 40, 0);
    }
    ~Fonts() {
        if (small != nullptr) {
            al_destroy_font(small);
        }
        if (large != nullptr) {
            al_destroy_font(large);
        }
    }
};

TEST_F(ArtTest, EveryFixedTextFitsTheWindow) {
    Fonts fonts;
    ASSERT_NE(fonts.small, nullptr);
    ASSERT_NE(fonts.large, nullptr);
    constexpr int kMargin = 8;
    struct TextCase {
        std::string text;
        bool large;
        int x;
    };
    std::vector<TextCase> cases = {
        {"Clique para jogar!", false, 185},
        {"A lista de estados para memorizar eh:", false, 50},
        {"Clique para continuar", false, 150},
        {"Clique para jogar novamente!", false, 113},
    };
    for (StateId id = 1; id <= kStateCount; ++id) {
        cases.push_back({stateName(id), true, 100});
    }
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        const int width = al_get_text_width(c.large ? fonts.large : fonts.small, c.text.c_str());
        EXPECT_GT(width, 0);
        EXPECT_LE(c.x + width, kWindow - kMargin);
    }
}

TEST_F(ArtTest, CountersStayOnTheInfoBarsOpaquePanel) {
    Fonts fonts;
    ASSERT_NE(fonts.small, nullptr);
    const Picture& bar = cachedPicture("img/barraInfo.png");
    ASSERT_FALSE(bar.empty());
    constexpr int kX = 113;
    const int lineHeight = al_get_font_line_height(fonts.small);
    for (int row : {465, 501}) {
        SCOPED_TRACE(row);
        // The panel must be fully opaque from x = 113 on, over the whole line, so that drawing
        // the bar again erases the old number.
        int panelEnd = kWindow;
        for (int y = row; y < row + lineHeight; ++y) {
            int x = kX;
            while (x < bar.width && bar.alpha(x, y) == 255) {
                ++x;
            }
            panelEnd = std::min(panelEnd, x);
        }
        for (int n = 0; n <= 5; ++n) {
            const std::string digits = std::to_string(n);
            EXPECT_LT(kX + al_get_text_width(fonts.small, digits.c_str()) + 4, panelEnd)
                << "number " << n;
        }
    }
}

TEST_F(ArtTest, InfoBarLooksTheSameHoweverOftenItIsDrawnAgain) {
    // The bar is drawn over itself after every click: a half-transparent pixel would darken.
    const Picture& bar = cachedPicture("img/barraInfo.png");
    ASSERT_FALSE(bar.empty());
    int partial = 0;
    for (int y = 0; y < bar.height; ++y) {
        for (int x = 0; x < bar.width; ++x) {
            partial += bar.alpha(x, y) != 0 && bar.alpha(x, y) != 255;
        }
    }
    EXPECT_EQ(partial, 0) << "pixels of the info bar neither opaque nor transparent";
}

TEST_F(ArtTest, EndScreensDarkenTheLineOfTheirPrompt) {
    Fonts fonts;
    ASSERT_NE(fonts.small, nullptr);
    const char* prompt = "Clique para jogar novamente!";
    const int x0 = 113, y0 = 565;
    const int x1 = x0 + al_get_text_width(fonts.small, prompt);
    const int y1 = std::min(y0 + al_get_font_line_height(fonts.small), kWindow);
    for (const char* path : {"img/telaWin.png", "img/telaLose.png"}) {
        SCOPED_TRACE(path);
        const Picture& pic = cachedPicture(path);
        ASSERT_FALSE(pic.empty());
        long light = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const std::uint8_t* p = x < pic.width && y < pic.height ? pic.at(x, y) : nullptr;
                // Dark enough under white text: mostly opaque and dark.
                light += p == nullptr || p[3] < 120 || p[0] + p[1] + p[2] > 240;
            }
        }
        EXPECT_EQ(light, 0);
    }
}

} // namespace
