// The shipped pictures and font (img/) as the art tests read them: with Allegro's own loaders
// into memory bitmaps, kept as straight RGBA bytes; and a window-size screen they are laid over
// as the game draws them. The tests run from the repository root, where the game's relative
// paths resolve.
#pragma once

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "art_maths.h"

constexpr int kWindow = 600;
// A pixel belongs to a picture's shape when at least half opaque.
constexpr std::uint8_t kOpaque = 128;

// Allegro with its image, font and TrueType addons, making memory bitmaps; once per process.
void initAllegro();

// A decoded picture as straight RGBA bytes, row by row; empty when it could not be read.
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

Picture loadPicture(const std::string& path);
// Each file read once per process.
const Picture& cachedPicture(const std::string& path);

// A picture's shape (its pixels at least kOpaque), in window pixels: the state pictures are
// drawn at the window's origin.
Mask shapeOf(const Picture& pic);

// The game's font at its two sizes.
struct Fonts {
    ALLEGRO_FONT* small = nullptr; // 26 px
    ALLEGRO_FONT* large = nullptr; // 40 px
    Fonts();
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;
};

// A window-size RGB picture that pictures are laid over, as the game draws them.
struct Screen {
    std::vector<double> rgb;
    Screen(std::uint8_t r, std::uint8_t g, std::uint8_t b);
    void draw(const Picture& pic, int ox = 0, int oy = 0);
    // The relative luminance of a pixel.
    double lum(int x, int y) const;
};

class ArtTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { initAllegro(); }
};
