// Tells the window tests what the game's own model code does, so they need not copy it.
//   print_draw           the five StateIds drawRound() draws now, on one line, in draw order
//                        (run it under the same time shim and second as the game)
//   print_draw --points  one line "id x y" per state: a point well inside its click area
//                        (hitTestMap answers the state there and all around it), then a line
//                        "0 x y": a point outside every area
//   print_draw --outside STEP
//                        "x y" for each point of the window on a grid of that step that lies
//                        outside every area (hitTestMap answers 0)
//   print_draw --lists   the model's lists as compiled: "state id code picture red name" per
//                        state, "file path" per file in load order, "region id x0 x1 y0 y1"
//                        per row of the click table, and one line per row of the screens'
//                        layout, its font and colour as values: "colour name r g b",
//                        "font name size", "text name size r g b x y",
//                        "lines name size r g b x y step", "place name x y",
//                        "box name x0 x1 y0 y1"; then one line per place of the screens
//                        where a text stands (kTextPlaces, what the font check reads):
//                        "gametext kind size r g b x y [text]", kind fixed (the text after),
//                        state-names, error-count or hit-count
#include "game_files.h"
#include "game_texts.h"
#include "map_regions.h"
#include "round.h"
#include "screen_layout.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kMargin = 3;

// True when hitTestMap answers `id` on the whole square of side 2 * kMargin + 1 around (x, y).
bool solid(StateId id, int x, int y) {
    for (int dy = -kMargin; dy <= kMargin; ++dy) {
        for (int dx = -kMargin; dx <= kMargin; ++dx) {
            if (hitTestMap(x + dx, y + dy) != id) {
                return false;
            }
        }
    }
    return true;
}

// The solid point nearest to (cx, cy) inside the given bounds.
bool nearestSolid(StateId id, int cx, int cy, int x0, int x1, int y0, int y1, int& px, int& py) {
    long best = -1;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            long d = long(x - cx) * (x - cx) + long(y - cy) * (y - cy);
            if ((best < 0 || d < best) && solid(id, x, y)) {
                best = d;
                px = x;
                py = y;
            }
        }
    }
    return best >= 0;
}

void printText(const char* kind, const char* name, const TextPlace& text) {
    std::printf("%s %s %d %d %d %d %d %d", kind, name, text.fontSize, text.colour.red,
                text.colour.green, text.colour.blue, text.x, text.y);
}

// Each row of the layout as compiled, in the list's order: the names are the constants, and
// their values are printed, not the row's text.
void printLayout() {
#define QUIVARA_COLOUR(name, ...)                                                                  \
    std::printf("colour %s %d %d %d\n", #name, name.red, name.green, name.blue);
#define QUIVARA_FONT(name, ...) std::printf("font %s %d\n", #name, name);
#define QUIVARA_TEXT(name, ...)                                                                    \
    printText("text", #name, name);                                                                \
    std::printf("\n");
#define QUIVARA_LINES(name, ...)                                                                   \
    printText("lines", #name, name.first);                                                         \
    std::printf(" %d\n", name.step);
#define QUIVARA_PLACE(name, ...) std::printf("place %s %d %d\n", #name, name.x, name.y);
#define QUIVARA_BOX(name, ...)                                                                     \
    std::printf("box %s %d %d %d %d\n", #name, name.xFrom, name.xTo, name.yFrom, name.yTo);
#include "screen_layout.def"
#undef QUIVARA_COLOUR
#undef QUIVARA_FONT
#undef QUIVARA_TEXT
#undef QUIVARA_LINES
#undef QUIVARA_PLACE
#undef QUIVARA_BOX
}

const char* kindName(TextKind kind) {
    switch (kind) {
    case TextKind::Fixed:
        return "fixed";
    case TextKind::StateName:
        return "state-names";
    case TextKind::ErrorCount:
        return "error-count";
    case TextKind::HitCount:
        return "hit-count";
    }
    return "?";
}

void printGameTexts() {
    for (const TextAt& at : kTextPlaces) {
        printText("gametext", kindName(at.kind), at.place);
        if (at.text) {
            std::printf(" %s", at.text);
        }
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--points") == 0) {
        for (const MapRegion& r : kMapRegions) {
            int x = 0, y = 0;
            if (!nearestSolid(r.state, (r.xFrom + r.xTo) / 2, (r.yFrom + r.yTo) / 2, r.xFrom, r.xTo,
                              r.yFrom, r.yTo, x, y)) {
                std::fprintf(stderr, "print_draw: state %d has no solid point\n", r.state);
                return 1;
            }
            std::printf("%d %d %d\n", r.state, x, y);
        }
        int x = 0, y = 0;
        // Away from the window's edges and from the counters panel at the bottom left.
        if (!nearestSolid(0, 300, 300, 20, 579, 20, 440, x, y)) {
            std::fprintf(stderr, "print_draw: no point lies outside every area\n");
            return 1;
        }
        std::printf("0 %d %d\n", x, y);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--outside") == 0) {
        int step = std::atoi(argv[2]);
        if (step < 1) {
            std::fprintf(stderr, "print_draw: the step must be 1 or more\n");
            return 2;
        }
        for (int y = 0; y < 600; y += step) {
            for (int x = 0; x < 600; x += step) {
                if (hitTestMap(x, y) == 0) {
                    std::printf("%d %d\n", x, y);
                }
            }
        }
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--lists") == 0) {
        for (StateId id = 1; id <= kStateCount; ++id) {
            const StateEntry& e = stateEntry(id);
            std::printf("state %d %s %s %s %s\n", id, e.code, e.picturePath, e.redPicturePath,
                        e.name);
        }
        for (int i = 0; i < kGameFileCount; ++i) {
            std::printf("file %s\n", gameFilePath(i));
        }
        for (const MapRegion& r : kMapRegions) {
            std::printf("region %d %d %d %d %d\n", r.state, r.xFrom, r.xTo, r.yFrom, r.yTo);
        }
        printLayout();
        printGameTexts();
        return 0;
    }
    if (argc != 1) {
        std::fprintf(stderr, "usage: print_draw [--points | --outside STEP | --lists]\n");
        return 2;
    }
    drawRound();
    for (int slot = 0; slot < kRoundSize; ++slot) {
        std::printf(slot == 0 ? "%d" : " %d", gameRound.drawnStates[slot]);
    }
    std::printf("\n");
    // Empty the list as the next draw would, so that a leak check of this tool stays quiet.
    while (gameRound.pending.head != nullptr) {
        gameRound.pending.remove(gameRound.pending.head->state);
    }
    return 0;
}
