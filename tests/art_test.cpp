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
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "game_files.h"
#include "map_regions.h"
#include "state_catalogue.h"

namespace {

// Side of the square game window in pixels. It is also the row length of the per-pixel lists
// below, where y * kWindow + x names a pixel: (5, 2) is entry 1205. That index holds for pictures
// no larger than the window, a limit the first test checks.
constexpr int kWindow = 600;
// A pixel belongs to a picture's shape when at least half opaque.
constexpr std::uint8_t kOpaque = 128;

// Chooses which leading bytes hasMagic() expects and whether the first test decodes the file as a
// picture or as a font.
enum class Format { Png, Jpeg, TrueType };

struct FileCase {
    std::string path;
    Format format;
};

// Builds the list from nine fixed files plus two pictures per state, the found one and the red
// one, so 26 states make 61 entries. A new shipped file has to be added here to be checked for
// presence, format and decoding.
std::vector<FileCase> allFiles() {
    std::vector<FileCase> files = {
        {kLoadingPicturePath, Format::Png}, {kStartPicturePath, Format::Jpeg},
        {kTopBarPicturePath, Format::Png},  {kScrollPicturePath, Format::Jpeg},
        {kMapPicturePath, Format::Jpeg},    {kInfoBarPicturePath, Format::Png},
        {kWinPicturePath, Format::Png},     {kLosePicturePath, Format::Png},
        {kFontPath, Format::TrueType},
    };
    // State ids start at 1 because 0 is what hitTestMap() returns when a point belongs to no
    // state.
    for (StateId id = 1; id <= kStateCount; ++id) {
        files.push_back({stateEntry(id).picturePath, Format::Png});
        files.push_back({stateEntry(id).redPicturePath, Format::Png});
    }
    return files;
}

// Reads up to n bytes. A missing file leaves the stream failed, the read then delivers nothing,
// and the result is an empty vector instead of an error.
std::vector<unsigned char> fileHead(const std::string& path, std::size_t n) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> head(n);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(n));
    // gcount() is the number of bytes really read, so a file shorter than n gives a shorter head
    // and no zero padding that could be taken for content.
    head.resize(static_cast<std::size_t>(in.gcount()));
    return head;
}

bool startsWith(const std::vector<unsigned char>& head, const std::vector<unsigned char>& magic) {
    // The size test has to come first: std::equal walks the full length of magic and would run
    // past the end of a shorter head.
    return head.size() >= magic.size() && std::equal(magic.begin(), magic.end(), head.begin());
}

bool hasMagic(const std::string& path, Format format) {
    // Eight bytes are enough for the longest signature below, the PNG one; the JPEG and TrueType
    // checks look at just the first three or four of them.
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

// Returns void because the ASSERT macros leave the function with a plain return. Later calls do
// nothing once the first has succeeded.
void initAllegro() {
    static bool done = false;
    if (done) {
        return;
    }
    ASSERT_TRUE(al_init());
    ASSERT_TRUE(al_init_image_addon());
    ASSERT_TRUE(al_init_font_addon());
    ASSERT_TRUE(al_init_ttf_addon());
    // Memory bitmaps need no display, so the pictures load without a window being opened. The flag
    // affects bitmaps created afterwards and therefore has to be set before the first load.
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    // Set last, so that an initialisation that stopped at one of the assertions is tried again on
    // the next call.
    done = true;
}

// A decoded picture as straight RGBA bytes, row by row.
struct Picture {
    // A width of 0 marks a picture that could not be loaded. The tests check empty() before they
    // go on to read pixels.
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    bool empty() const { return width == 0; }
    // Points at the four bytes of one pixel, red first and alpha at index 3. There is no range
    // check, so x and y must lie inside the picture. In a picture 600 wide, (2, 1) starts at byte
    // (600 + 2) * 4 = 2408.
    const std::uint8_t* at(int x, int y) const {
        return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    }
    // The range-checked way to read alpha: outside the picture it is 0, as if transparent. This
    // lets tests compare pictures of different sizes at the same window position.
    std::uint8_t alpha(int x, int y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : at(x, y)[3];
    }
};

// Decodes a file and copies its pixels out, so that no Allegro bitmap has to outlive the call.
// Both a failed load and a failed lock give an empty picture.
Picture loadPicture(const std::string& path) {
    Picture pic;
    ALLEGRO_BITMAP* bmp = al_load_bitmap(path.c_str());
    if (bmp == nullptr) {
        return pic;
    }
    pic.width = al_get_bitmap_width(bmp);
    pic.height = al_get_bitmap_height(bmp);
    // Locking in this format makes Allegro hand over the bytes in the order R, G, B, A whatever
    // the bitmap's own format is. The rest of the code relies on that order when it reads index 3
    // as alpha.
    ALLEGRO_LOCKED_REGION* region =
        al_lock_bitmap(bmp, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_READONLY);
    if (region == nullptr) {
        al_destroy_bitmap(bmp);
        return Picture{};
    }
    pic.rgba.resize(static_cast<std::size_t>(pic.width) * pic.height * 4);
    for (int y = 0; y < pic.height; ++y) {
        // Rows are found through the pitch, which may differ from width * 4 and may even be
        // negative. Copying row by row gives the tightly packed layout that at() expects.
        const auto* row = static_cast<const std::uint8_t*>(region->data) + y * region->pitch;
        std::copy(row, row + pic.width * 4, &pic.rgba[static_cast<std::size_t>(y) * pic.width * 4]);
    }
    al_unlock_bitmap(bmp);
    al_destroy_bitmap(bmp);
    return pic;
}

// Decodes a path on its first request and keeps the result for the whole run. A std::map does not
// move its elements when others are added, so a test can hold references to several pictures while
// it loads more. A failed load is kept too, as an empty picture.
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

    // False outside the picture, so callers can probe neighbouring points without checking the
    // range themselves.
    bool operator()(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               on[static_cast<std::size_t>(y) * width + x];
    }
};

// Turns alpha into a yes-or-no shape: 128 and above belongs to the state, 127 and below does not.
// Soft edge pixels are thus split at about half coverage.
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
    // The position where the parabolas of q and p cross; right of it the one with the larger index
    // is lower. With f equal to 0 at 0 and 4 the crossing is 16 / 8 = 2, halfway between them. q
    // and p must differ, and the values must be finite, or the subtraction could give NaN.
    auto meet = [&f](int q, int p) {
        return ((f[q] + double(q) * q) - (f[p] + double(p) * p)) / (2.0 * q - 2.0 * p);
    };
    int k = 0;
    v[0] = 0;
    // Minus infinity at the left end is what stops the popping loop below: no finite crossing is
    // at or below it, so k cannot drop under 0.
    z[0] = -std::numeric_limits<double>::infinity();
    z[1] = std::numeric_limits<double>::infinity();
    for (int q = 1; q < n; ++q) {
        double s = meet(q, v[k]);
        // If the new parabola already wins at or before the start of the last one's stretch, the
        // last one is lowest nowhere. It is dropped and the crossing is worked out again with the
        // one before it.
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
        // Moves on to the stretch that contains q. k does not go back as q grows, so the whole
        // pass takes linear time, and the infinite end of the last stretch keeps k inside the
        // list.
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
    // One extra pixel on each side holds the zeros that stand for the outside. Without this frame,
    // a shape that fills its picture would have no outside to measure against. A filled 3 by 3
    // mask gets 4 in its centre and 1 in the eight pixels around it.
    const int w = m.width + 2;
    const int h = m.height + 2;
    // A large finite number in place of real infinity, since distanceLine() subtracts values from
    // each other. The zero frame at both ends of a column replaces it by a true distance in the
    // first pass.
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
    // First pass: the squared vertical distance to the outside within each column. The second pass
    // over the rows adds the squared horizontal part. The two can be done one after the other
    // because a squared distance is dx² + dy².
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
    // Drops the frame again, so that the result has the mask's own width as its row length.
    std::vector<double> out(static_cast<std::size_t>(m.width) * m.height);
    for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) {
            out[static_cast<std::size_t>(y) * m.width + x] =
                grid[static_cast<std::size_t>(y + 1) * w + x + 1];
        }
    }
    return out;
}

// Fixture that has Allegro set up before the first test of the suite runs, since loading pictures
// and fonts depends on the addons.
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
            // The two sizes that Fonts loads for the text tests further down.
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
            // More than a matter of looks: the tests that collect owners or land per window pixel
            // index window-size lists with picture coordinates.
            EXPECT_LE(pic.width, kWindow);
            EXPECT_LE(pic.height, kWindow);
        }
    }
}

TEST_F(ArtTest, FullScreenPicturesCoverWhatTheGameDrawsThem) {
    struct SizeCase {
        const char* path;
        // The smallest size that still covers the picture's place. The start picture begins at y =
        // 20, so it needs 600 - 20 = 580 rows. For the top bar just the full width matters, and a
        // height of 1 asks for no more than that it is there.
        int minWidth, minHeight;
    };
    // The start picture is drawn at (0, 20) and must hide whatever was on screen before.
    const SizeCase cases[] = {
        {kMapPicturePath, 600, 600},
        {kScrollPicturePath, 600, 600},
        {kStartPicturePath, 600, 580},
        {kTopBarPicturePath, 600, 1},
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
    // Counts, per window pixel, how many found pictures hold it at least half opaque. Faint edge
    // pixels of neighbours may therefore meet without counting as an overlap.
    std::vector<int> owners(kWindow * kWindow, 0);
    for (StateId id = 1; id <= kStateCount; ++id) {
        const StateEntry& e = stateEntry(id);
        SCOPED_TRACE(e.code);
        const Picture& found = cachedPicture(e.picturePath);
        const Picture& red = cachedPicture(e.redPicturePath);
        ASSERT_FALSE(found.empty());
        ASSERT_FALSE(red.empty());

        bool touchesRight = false, touchesBottom = false, sameAlpha = true;
        long shape = 0;
        double found3[3] = {0, 0, 0}, red3[3] = {0, 0, 0};
        for (int y = 0; y < found.height; ++y) {
            for (int x = 0; x < found.width; ++x) {
                const std::uint8_t* f = found.at(x, y);
                // The red twin has the same shape; only its label may reach beyond it.
                sameAlpha = sameAlpha && (f[3] == 0 || f[3] == red.alpha(x, y));
                // The last column and the last row must hold at least one pixel that is not fully
                // transparent. An empty strip there would mean the picture is larger than the
                // state needs.
                touchesRight = touchesRight || (x == found.width - 1 && f[3] > 0);
                touchesBottom = touchesBottom || (y == found.height - 1 && f[3] > 0);
                if (f[3] >= kOpaque) {
                    ++shape;
                    ++owners[y * kWindow + x];
                    const std::uint8_t* r = red.at(x, y);
                    for (int c = 0; c < 3; ++c) {
                        // Colour totals of both twins, taken over the same pixels, those of the
                        // found shape. Being sums over equal counts, they can be compared directly
                        // without dividing.
                        found3[c] += f[c];
                        red3[c] += r[c];
                    }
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
        // With no shape pixels the sums are all 0 and the colour comparisons would only add noise
        // to the failure already reported above.
        if (shape > 0) {
            // Found: a warm gold (red over green over blue); missed: a dark red, much darker.
            EXPECT_GT(found3[0], found3[1]);
            // The sums grow with the area, so the margin is multiplied by it: on average green
            // must lie more than 60 levels above blue. For 1000 pixels that is a gap of more than
            // 60000 in the sums.
            EXPECT_GT(found3[1], found3[2] + 60.0 * shape) << "found pictures are gold";
            EXPECT_GT(red3[0], 3 * red3[1]) << "missed pictures are red";
            EXPECT_LT(red3[0] + red3[1] + red3[2], 0.6 * (found3[0] + found3[1] + found3[2]))
                << "missed pictures are darker than found ones";
        }
    }
    const long overlaps = std::count_if(owners.begin(), owners.end(), [](int n) { return n > 1; });
    EXPECT_EQ(overlaps, 0) << "pixels drawn by two state pictures";
}

// Goals for the click areas, measured on the drawn pixels of the found pictures.
constexpr double kMaxWrongOverall = 0.015; // share scoring as another state
// Limits for a single state are looser than those for the whole map, because a few misplaced
// pixels weigh much more in a small state than in the total.
constexpr double kMaxWrongState = 0.08;
constexpr double kMinRightOverall = 0.80; // share scoring as the state itself
constexpr double kMinRightState = 0.70;

TEST_F(ArtTest, ClicksOnWhatThePlayerSeesCountForThatState) {
    long totalPixels = 0, totalRight = 0, totalWrong = 0;
    int deepOk = 0;
    std::printf("id code %-20s %7s %6s %6s %6s %10s %5s\n", "name", "pixels", "right", "wrong",
                "none", "deepest", "hit");
    for (StateId id = 1; id <= kStateCount; ++id) {
        const StateEntry& e = stateEntry(id);
        SCOPED_TRACE(e.code);
        const Picture& pic = cachedPicture(e.picturePath);
        ASSERT_FALSE(pic.empty());
        const Mask m = shapeOf(pic);
        long pixels = 0, right = 0, wrong = 0;
        for (int y = 0; y < m.height; ++y) {
            for (int x = 0; x < m.width; ++x) {
                if (m(x, y)) {
                    ++pixels;
                    const StateId hit = hitTestMap(x, y);
                    right += hit == id;
                    // A hit of 0 is a click on no state. It counts neither as right nor as wrong
                    // and shows up in the table as the remaining share, "none".
                    wrong += hit != id && hit != 0;
                }
            }
        }
        ASSERT_GT(pixels, 0);
        totalPixels += pixels;
        totalRight += right;
        totalWrong += wrong;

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
        deepOk += allHit;
        const double rightShare = double(right) / double(pixels);
        const double wrongShare = double(wrong) / double(pixels);
        std::printf("%2d %-4s %-20s %7ld %6.3f %6.3f %6.3f  (%3d,%3d) %5s\n", id, e.code, e.name,
                    pixels, rightShare, wrongShare, 1 - rightShare - wrongShare, firstX, firstY,
                    allHit ? "ok" : "MISS");
        EXPECT_TRUE(allHit) << "deepest point (" << firstX << "," << firstY << ") hits "
                            << hitTestMap(firstX, firstY);
        EXPECT_GE(rightShare, kMinRightState);
        EXPECT_LE(wrongShare, kMaxWrongState);
    }
    // Pixels are pooled before dividing, so a large state weighs more than a small one. This is
    // not the mean of the shares in the table.
    const double right = double(totalRight) / double(totalPixels);
    const double wrong = double(totalWrong) / double(totalPixels);
    std::printf("all states: right %.4f (goal >= %.2f), wrong %.4f (goal <= %.3f), deepest points "
                "%d/26\n",
                right, kMinRightOverall, wrong, kMaxWrongOverall, deepOk);
    EXPECT_GE(right, kMinRightOverall);
    EXPECT_LE(wrong, kMaxWrongOverall);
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
        {kInfoBarPicturePath, 128}, {kWinPicturePath, 200}, {kLosePicturePath, 200}};
    for (const OverlayCase& c : cases) {
        SCOPED_TRACE(c.path);
        const Picture& pic = cachedPicture(c.path);
        ASSERT_FALSE(pic.empty());
        long hidden = 0;
        for (int y = 0; y < pic.height; ++y) {
            for (int x = 0; x < pic.width; ++x) {
                // Counts land pixels at which the overlay's alpha reaches its own limit. The end
                // pictures may thus lay a haze of up to 199 over the map, while the info bar must
                // stay below 128 there.
                hidden += pic.at(x, y)[3] >= c.hides && land[y * kWindow + x];
            }
        }
        EXPECT_EQ(hidden, 0);
    }
}

// Owns both fonts for the length of one test and frees them at its end. A failed load leaves a
// null pointer, which the destructor skips and which the tests check before measuring text.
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
    // Free space kept at the right edge: a text has to end at 592 or before. A state name that
    // starts at x = 100 may therefore be up to 492 pixels wide.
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
    const Picture& bar = cachedPicture(kInfoBarPicturePath);
    ASSERT_FALSE(bar.empty());
    constexpr int kX = 113;
    const int lineHeight = al_get_font_line_height(fonts.small);
    for (int row : {465, 501}) {
        SCOPED_TRACE(row);
        // The panel must be fully opaque from x = 113 on, over the whole line, so that drawing
        // the bar again erases the old number.
        int panelEnd = kWindow;
        // Finds the shortest opaque run over the rows of the text line, because a single short row
        // would already leave part of an old number standing. A row below the bar reads as alpha
        // 0, which pulls panelEnd down to 113 and fails the check.
        for (int y = row; y < row + lineHeight; ++y) {
            int x = kX;
            while (x < bar.width && bar.alpha(x, y) == 255) {
                ++x;
            }
            panelEnd = std::min(panelEnd, x);
        }
        for (int n = 0; n <= 5; ++n) {
            const std::string digits = std::to_string(n);
            // Asks for four spare pixels after the number. If the panel ended at 180, a number
            // could be at most 62 pixels wide, as 113 + 62 + 4 = 179.
            EXPECT_LT(kX + al_get_text_width(fonts.small, digits.c_str()) + 4, panelEnd)
                << "number " << n;
        }
    }
}

TEST_F(ArtTest, InfoBarLooksTheSameHoweverOftenItIsDrawnAgain) {
    // The bar is drawn over itself after every click: a half-transparent pixel would darken.
    const Picture& bar = cachedPicture(kInfoBarPicturePath);
    ASSERT_FALSE(bar.empty());
    int partial = 0;
    for (int y = 0; y < bar.height; ++y) {
        for (int x = 0; x < bar.width; ++x) {
            // Alpha 0 leaves the screen as it is and 255 replaces it, so repeating either changes
            // nothing. A half-opaque black would take a level of 200 to about 100 and, on the next
            // draw, to about 50.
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
    // The line may reach below the window, where nothing is seen, so the rows are cut off at 600.
    const int y1 = std::min(y0 + al_get_font_line_height(fonts.small), kWindow);
    for (const char* path : {kWinPicturePath, kLosePicturePath}) {
        SCOPED_TRACE(path);
        const Picture& pic = cachedPicture(path);
        ASSERT_FALSE(pic.empty());
        long light = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                // A null pointer stands for a point outside the picture and is counted as light,
                // so the picture has to reach under the whole prompt. The colour limit of 240 is
                // for the three channels together, a mean of 80 each.
                const std::uint8_t* p = x < pic.width && y < pic.height ? pic.at(x, y) : nullptr;
                // Dark enough under white text: mostly opaque and dark.
                light += p == nullptr || p[3] < 120 || p[0] + p[1] + p[2] > 240;
            }
        }
        EXPECT_EQ(light, 0);
    }
}

TEST_F(ArtTest, PicturesKeepAMarginAroundWhatTheyHold) {
    // The small map on the start picture stays clear of the window's right edge: its light land
    // and lit states are far brighter in red than the green ground and the map's shadow.
    const Picture& start = cachedPicture(kStartPicturePath);
    ASSERT_FALSE(start.empty());
    // Stays at -1 when no bright pixel turns up, so the lower limit below also proves that the
    // scan found something and that the right-edge check is not passed by an empty result.
    int mapRight = -1;
    for (int y = 200; y < start.height; ++y) {
        for (int x = 330; x < start.width; ++x) {
            if (start.at(x, y)[0] > 90) {
                mapRight = std::max(mapRight, x);
            }
        }
    }
    EXPECT_GT(mapRight, 450) << "no small map on the start picture";
    EXPECT_LE(mapRight, kWindow - 16) << "the small map runs off the right edge";

    Fonts fonts;
    ASSERT_NE(fonts.small, nullptr);
    const char* prompt = "Clique para jogar novamente!";
    int bx, by, bw, bh;
    // Gives the box of the drawn letters: bx and by are its offset from the point the text is
    // drawn at. The tab checks below use it because the letters need not begin exactly at that
    // point.
    al_get_text_dimensions(fonts.small, prompt, &bx, &by, &bw, &bh);
    for (const char* path : {kWinPicturePath, kLosePicturePath}) {
        SCOPED_TRACE(path);
        const Picture& pic = cachedPicture(path);
        ASSERT_FALSE(pic.empty());
        // The banner at the top right: its white lines end well above its lower rim.
        int rimBottom = -1, textBottom = -1;
        // Looks at the top right corner alone. Nearly opaque pixels make up the banner, and those
        // among them with all three channels at 200 or more are taken as its text.
        for (int y = 0; y < 150 && y < pic.height; ++y) {
            for (int x = 380; x < pic.width; ++x) {
                const std::uint8_t* p = pic.at(x, y);
                if (p[3] >= 200) {
                    rimBottom = std::max(rimBottom, y);
                    if (std::min({p[0], p[1], p[2]}) >= 200) {
                        textBottom = std::max(textBottom, y);
                    }
                }
            }
        }
        ASSERT_GT(textBottom, 0);
        EXPECT_GE(rimBottom - textBottom, 5) << "the banner's last line touches its rim";
        // The tab behind the prompt reaches past the prompt's letters on both sides.
        int tabLeft = kWindow, tabRight = -1;
        // The row through the middle of the prompt's letters. With by = 5 and bh = 20 it would be
        // 565 + 5 + 10 = 580.
        const int row = 565 + by + bh / 2;
        for (int x = 0; x < pic.width; ++x) {
            if (pic.alpha(x, row) >= 120) {
                tabLeft = std::min(tabLeft, x);
                tabRight = std::max(tabRight, x);
            }
        }
        EXPECT_LE(tabLeft, 113 + bx - 8);
        EXPECT_GE(tabRight, 113 + bx + bw + 8);
        // The overhang on the right may exceed the one on the left by at most 6 pixels: with 20 on
        // the left, up to 26 on the right pass.
        EXPECT_LE(tabRight - (113 + bx + bw), (113 + bx - tabLeft) + 6) << "the tab is lopsided";
    }
}

// --- Shapes, looks and the warp: figures that need the map data and colour science ----------

// Shape IoU of every drawn state against its true Mercator shape. The goals (mean 0.80, worst
// 0.65) do not hold together with the click goals above; these are the best shapes found that
// keep those (the fits tried: build/art/frontier.png, made by tools/art/frontier.py).
constexpr double kMinShapeMean = 0.69;
constexpr double kMinShapeState = 0.52;
// Map look vs found look vs missed look, CIEDE2000 between mean colours.
constexpr double kMinLookDistance = 25.0;
constexpr double kMinLookDistanceDeficient = 15.0; // protan-, deuteran-, tritanomaly, severity 100
constexpr double kMaxStretch = 1.6;

struct StateFigures {
    double iou = 0;
    double de[4] = {0, 0, 0, 0}; // normal, protanomaly, deuteranomaly, tritanomaly
};

struct Figures {
    bool ok = false;
    double stretch = 0, squeeze = 0, det = 0;
    std::map<std::string, StateFigures> states;
};

// Runs the measuring helper on the shipped pictures and reads its lines.
const Figures& figures() {
    // Kept for the whole run, so the helper is started once however often figures() is called.
    static Figures f;
    static bool done = false;
    if (done) {
        return f;
    }
    // Set before the helper runs, so a failure is remembered as well: later calls get the same
    // result with ok still false and do not start it again.
    done = true;
    FILE* p =
        popen("/usr/bin/python3 tools/art/figures.py --img img --warp tools/art/warp.json", "r");
    if (p == nullptr) {
        return f;
    }
    char line[256];
    while (std::fgets(line, sizeof line, p) != nullptr) {
        // Room for seven characters and the terminating zero, which matches the width in %7s. The
        // two have to be changed together.
        char code[8];
        StateFigures s;
        // sscanf returns the number of fields it filled. A line counts as the warp line when all
        // three numbers were read; other lines are tried as a state line, and what matches neither
        // is ignored.
        if (std::sscanf(line, "WARP stretch %lf squeeze %lf det %lf", &f.stretch, &f.squeeze,
                        &f.det) == 3) {
            continue;
        }
        if (std::sscanf(line, "STATE %7s iou %lf de %lf %lf %lf %lf", code, &s.iou, &s.de[0],
                        &s.de[1], &s.de[2], &s.de[3]) == 6) {
            f.states[code] = s;
        }
    }
    // pclose() stands first, so the pipe is closed whatever the other conditions say, and 0 means
    // that the helper exited successfully. The size check catches missing states, and a stretch
    // above 0 shows that the warp line was read, since its default is 0.
    f.ok = pclose(p) == 0 && f.states.size() == kStateCount && f.stretch > 0;
    return f;
}

TEST_F(ArtTest, StatesKeepTheirShapesAndTheirLooksStayApartForEveryPlayer) {
    const Figures& f = figures();
    ASSERT_TRUE(f.ok) << "tools/art/figures.py failed (needs python3-colorspacious, "
                         "python3-skimage and the map data)";
    std::printf("id code %-20s %5s %8s %8s %8s %8s\n", "name", "iou", "normal", "protan", "deutan",
                "tritan");
    double sum = 0, worstIou = 1, worstNormal = 1e9, worstDeficient = 1e9;
    for (StateId id = 1; id <= kStateCount; ++id) {
        const StateEntry& e = stateEntry(id);
        SCOPED_TRACE(e.code);
        // The codes printed by the helper must be spelled exactly like those in the state
        // catalogue, as they are the key that joins the two.
        auto it = f.states.find(e.code);
        ASSERT_NE(it, f.states.end());
        const StateFigures& s = it->second;
        std::printf("%2d %-4s %-20s %5.3f %8.1f %8.1f %8.1f %8.1f\n", id, e.code, e.name, s.iou,
                    s.de[0], s.de[1], s.de[2], s.de[3]);
        sum += s.iou;
        worstIou = std::min(worstIou, s.iou);
        worstNormal = std::min(worstNormal, s.de[0]);
        EXPECT_GE(s.iou, kMinShapeState);
        EXPECT_GE(s.de[0], kMinLookDistance) << "map, found and missed looks too alike";
        for (int k = 1; k < 4; ++k) {
            worstDeficient = std::min(worstDeficient, s.de[k]);
            EXPECT_GE(s.de[k], kMinLookDistanceDeficient) << "deficiency " << k;
        }
    }
    // Each state counts the same here, whatever its area, unlike the pixel shares of the click
    // test.
    const double mean = sum / kStateCount;
    std::printf(
        "shape IoU mean %.3f (worst %.3f; goal 0.80 / 0.65, not reachable together with the "
        "click goals, kept at least %.2f / %.2f); looks apart by %.1f (normal), %.1f "
        "(colour-vision deficiencies); warp stretch %.3f, shrink %.3f, smallest determinant "
        "%.3f\n",
        mean, worstIou, kMinShapeMean, kMinShapeState, worstNormal, worstDeficient, f.stretch,
        f.squeeze, f.det);
    EXPECT_GE(mean, kMinShapeMean);
    EXPECT_LE(f.stretch, kMaxStretch);
    // A positive determinant means that the mapping keeps its orientation at that point. At 0 it
    // flattens an area to a line, and below 0 it turns it over.
    EXPECT_GT(f.det, 0.0) << "the warp folds";
}

// --- The names on the missed pictures ---------------------------------------------------------

// WCAG relative luminance of an 8-bit sRGB colour.
double luminance(double r, double g, double b) {
    // Undoes the sRGB curve for one channel, after scaling 0..255 to 0..1. The weights below add
    // up to 1, so white has a luminance of 1 and black of 0.
    auto lin = [](double c) {
        c /= 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

// Takes the two luminances in either order. The result runs from 1 for equal ones to 1.05 / 0.05 =
// 21 for white against black.
double contrast(double la, double lb) {
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A window-size RGB picture that pictures are laid over, as the game draws them.
struct Screen {
    std::vector<double> rgb;
    explicit Screen(std::uint8_t r, std::uint8_t g, std::uint8_t b)
        : rgb(static_cast<std::size_t>(kWindow) * kWindow * 3) {
        for (std::size_t i = 0; i < rgb.size(); i += 3) {
            rgb[i] = r;
            rgb[i + 1] = g;
            rgb[i + 2] = b;
        }
    }
    // Lays a picture over what is already there, so calls have to follow the game's drawing order.
    // Parts that fall outside the window are skipped, which allows any offset.
    void draw(const Picture& pic, int ox = 0, int oy = 0) {
        for (int y = 0; y < pic.height; ++y) {
            for (int x = 0; x < pic.width; ++x) {
                const int wx = x + ox, wy = y + oy;
                if (wx < 0 || wy < 0 || wx >= kWindow || wy >= kWindow) {
                    continue;
                }
                const std::uint8_t* p = pic.at(x, y);
                const double a = p[3] / 255.0;
                double* d = &rgb[(static_cast<std::size_t>(wy) * kWindow + wx) * 3];
                for (int c = 0; c < 3; ++c) {
                    d[c] = d[c] * (1 - a) + p[c] * a;
                }
            }
        }
    }
    // Has no range check; x and y must lie within the window. Callers clip their loops for this
    // reason.
    double lum(int x, int y) const {
        const double* d = &rgb[(static_cast<std::size_t>(y) * kWindow + x) * 3];
        return luminance(d[0], d[1], d[2]);
    }
};

// The letters of a label: white pixels of the red picture (no fill or plate is that light).
bool isLetter(const Picture& red, int x, int y) {
    // This test also guards the access below: outside the picture alpha() gives 0, so at() is not
    // reached. The search around the letters relies on it when it probes points beyond the edges.
    if (red.alpha(x, y) < 250) {
        return false;
    }
    const std::uint8_t* p = red.at(x, y);
    return std::min({p[0], p[1], p[2]}) >= 200;
}

TEST_F(ArtTest, EveryMissedStateIsNamedWithoutCoveringAnother) {
    // Pixels of any state's picture, and of the panels drawn over the map on the lose screen.
    std::vector<int> stateOwner(kWindow * kWindow, 0);
    for (StateId id = 1; id <= kStateCount; ++id) {
        const Picture& found = cachedPicture(stateEntry(id).picturePath);
        for (int y = 0; y < found.height; ++y) {
            for (int x = 0; x < found.width; ++x) {
                if (found.alpha(x, y) > 0) {
                    stateOwner[y * kWindow + x] = id;
                }
            }
        }
    }
    const Picture& lose = cachedPicture(kLosePicturePath);
    const Picture& bar = cachedPicture(kInfoBarPicturePath);
    const Picture& map = cachedPicture(kMapPicturePath);
    ASSERT_FALSE(lose.empty());
    ASSERT_FALSE(bar.empty());
    ASSERT_FALSE(map.empty());

    std::vector<int> labelOwner(kWindow * kWindow, 0);
    double worstContrast = 1e9;
    for (StateId id = 1; id <= kStateCount; ++id) {
        const StateEntry& e = stateEntry(id);
        SCOPED_TRACE(e.code);
        const Picture& found = cachedPicture(e.picturePath);
        const Picture& red = cachedPicture(e.redPicturePath);
        ASSERT_FALSE(red.empty());
        long letters = 0, onOther = 0, underPanel = 0, clash = 0;
        for (int y = 0; y < red.height; ++y) {
            for (int x = 0; x < red.width; ++x) {
                // Label pixels that stick out of the state: the red picture has some ink where the
                // found one is fully transparent. Letters inside the shape are caught by the other
                // flag, and the plain red fill by neither.
                const bool beyond = red.alpha(x, y) > 0 && found.alpha(x, y) == 0;
                const bool letter = isLetter(red, x, y);
                if (!beyond && !letter) {
                    continue;
                }
                const int i = y * kWindow + x;
                letters += letter;
                // Beyond its own shape a label lies where no state is drawn.
                onOther += beyond && stateOwner[i] != 0;
                underPanel += lose.alpha(x, y) > 0 || bar.alpha(x, y) > 0;
                // Compares with the labels of earlier states before the pixel is marked as this
                // state's own, so a shared pixel is reported for the state with the higher id.
                clash += labelOwner[i] != 0 && labelOwner[i] != id;
                labelOwner[i] = id;
            }
        }
        EXPECT_GT(letters, 0) << "the missed picture carries no name";
        EXPECT_EQ(onOther, 0) << "label pixels on another state";
        EXPECT_EQ(underPanel, 0) << "label pixels under the lose screen's panels";
        EXPECT_EQ(clash, 0) << "label pixels shared with another state's label";

        // Contrast of the letters against what lies around them on the lose screen, three to four
        // pixels from their solid core (past the soft edge of the letters): the brightest 5 % of
        // it counts.
        Screen screen(215, 0, 0);
        // The map first, then the red picture with its label, as the later drawing covers the
        // earlier. The lose panels are left out; underPanel above deals with them.
        screen.draw(map);
        screen.draw(red);
        double letterLum = 0;
        long core = 0;
        // An inverted box that the first letter pixel sets right. With no letters it stays
        // inverted, the loops below do not run, and the check on core fails before the division by
        // it.
        int x0 = kWindow, y0 = kWindow, x1 = -1, y1 = -1;
        for (int y = 0; y < red.height; ++y) {
            for (int x = 0; x < red.width; ++x) {
                if (isLetter(red, x, y)) {
                    letterLum += screen.lum(x, y);
                    ++core;
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
            }
        }
        constexpr int kReach = 4;
        std::vector<double> around;
        for (int y = std::max(y0 - kReach, 0); y <= std::min(y1 + kReach, kWindow - 1); ++y) {
            for (int x = std::max(x0 - kReach, 0); x <= std::min(x1 + kReach, kWindow - 1); ++x) {
                // Distance to the nearest letter pixel, counted as the larger of the horizontal
                // and vertical step: an offset of (3, 1) is 3 away. The starting value 5 means
                // that no letter lies within reach.
                int nearest = kReach + 1;
                for (int dy = -kReach; dy <= kReach; ++dy) {
                    for (int dx = -kReach; dx <= kReach; ++dx) {
                        if (isLetter(red, x + dx, y + dy)) {
                            nearest = std::min(nearest, std::max(std::abs(dx), std::abs(dy)));
                        }
                    }
                }
                if (nearest >= 3 && nearest <= kReach) {
                    around.push_back(screen.lum(x, y));
                }
            }
        }
        ASSERT_GT(core, 0);
        ASSERT_FALSE(around.empty());
        std::sort(around.begin(), around.end());
        // The value at 95 % of the sorted list: for 101 samples, index 95. The letters are white,
        // so bright ground is the hard case, while a few stray bright pixels do not decide the
        // result.
        const double ground = around[static_cast<std::size_t>(0.95 * (around.size() - 1))];
        const double c = contrast(letterLum / core, ground);
        worstContrast = std::min(worstContrast, c);
        // 4.5 to 1 is the minimum contrast that WCAG level AA sets for text of normal size.
        EXPECT_GE(c, 4.5) << "the label does not stand out";
    }
    std::printf("labels: lowest contrast %.1f:1\n", worstContrast);
}

// --- Fixed texts --------------------------------------------------------------------------------

TEST_F(ArtTest, EveryFixedTextReadsAgainstWhatIsUnderIt) {
    Fonts fonts;
    ASSERT_NE(fonts.small, nullptr);
    ASSERT_NE(fonts.large, nullptr);
    const Picture& start = cachedPicture(kStartPicturePath);
    const Picture& top = cachedPicture(kTopBarPicturePath);
    const Picture& scroll = cachedPicture(kScrollPicturePath);
    const Picture& map = cachedPicture(kMapPicturePath);
    const Picture& bar = cachedPicture(kInfoBarPicturePath);
    const Picture& win = cachedPicture(kWinPicturePath);
    const Picture& lose = cachedPicture(kLosePicturePath);
    for (const Picture* p : {&start, &top, &scroll, &map, &bar, &win, &lose}) {
        ASSERT_FALSE(p->empty());
    }
    // The colours given here are the ground below the pictures and show through wherever those are
    // transparent or do not reach.
    Screen startScreen(0, 153, 0);
    startScreen.draw(start, 0, 20);
    startScreen.draw(top);
    Screen memorise(215, 0, 0);
    memorise.draw(scroll);
    Screen playing(215, 0, 0);
    playing.draw(map);
    playing.draw(bar);
    // The end prompt lies over the bottom of the map, where Rio Grande do Sul may be lit or red.
    std::vector<Screen> ends;
    for (const Picture* over : {&win, &lose}) {
        for (const char* state : {"", "img/estados/RS.png", "img/estadosRed/RS.png"}) {
            // A fresh copy for each end screen. Drawing on the shared one would carry a lit or red
            // state over into the next combination.
            Screen s = playing;
            if (*state != '\0') {
                s.draw(cachedPicture(state));
            }
            // The end picture goes on last, so that its tab darkens whatever lies below, including
            // the state just drawn.
            s.draw(*over);
            ends.push_back(s);
        }
    }
    struct TextCase {
        std::string text;
        bool large;
        int x, y;
        std::uint8_t r, g, b;
        // Points at a screen owned by the test, which must stay where it is until the cases have
        // been checked.
        const Screen* under;
    };
    const std::uint8_t white = 255;
    std::vector<TextCase> cases = {
        {"Clique para jogar!", false, 185, 20, 255, 204, 51, &startScreen},
        {"A lista de estados para memorizar eh:", false, 50, 20, white, white, white, &memorise},
        {"Clique para continuar", false, 150, 500, white, white, white, &memorise},
    };
    for (StateId id = 1; id <= kStateCount; ++id) {
        // Tries each name at all five places of the list, at y = 100, 180, 260, 340 and 420, since
        // the background differs from line to line.
        for (int slot = 0; slot < 5; ++slot) {
            cases.push_back({stateName(id), true, 100, 100 + 80 * slot, 102, 0, 0, &memorise});
        }
    }
    for (int n = 0; n <= 5; ++n) {
        cases.push_back({std::to_string(n), false, 113, 465, white, white, white, &playing});
        cases.push_back({std::to_string(n), false, 113, 501, white, white, white, &playing});
    }
    // The cases keep the addresses of these elements, so ends has to be complete by now: another
    // push_back could move the screens and leave the pointers dangling.
    for (const Screen& s : ends) {
        cases.push_back({"Clique para jogar novamente!", false, 113, 565, white, white, white, &s});
    }
    double worst = 1e9;
    std::string worstText;
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        ALLEGRO_FONT* font = c.large ? fonts.large : fonts.small;
        int bx, by, bw, bh;
        al_get_text_dimensions(font, c.text.c_str(), &bx, &by, &bw, &bh);
        const double textLum = luminance(c.r, c.g, c.b);
        std::vector<double> ratios;
        // Goes over the full box of the letters, gaps between them included, and measures the
        // background without the text drawn on it. The right and lower limits keep lum() inside
        // the window.
        for (int y = c.y + by; y < c.y + by + bh && y < kWindow; ++y) {
            for (int x = c.x + bx; x < c.x + bx + bw && x < kWindow; ++x) {
                ratios.push_back(contrast(textLum, c.under->lum(x, y)));
            }
        }
        ASSERT_FALSE(ratios.empty());
        // Ascending order puts the poorest contrast first, so for 101 pixels index 5 is used. With
        // 20 pixels or fewer the index is 0, the very lowest value.
        std::sort(ratios.begin(), ratios.end());
        // The worst 5 % of the pixels under the text's ink box.
        const double ratio = ratios[static_cast<std::size_t>(0.05 * (ratios.size() - 1))];
        // Remembered just for the summary line at the end; the check itself is made for every text
        // separately.
        if (ratio < worst) {
            worst = ratio;
            worstText = c.text;
        }
        EXPECT_GE(ratio, 4.5);
    }
    std::printf("fixed texts: lowest contrast %.1f:1 (\"%s\")\n", worst, worstText.c_str());
}

} // namespace
