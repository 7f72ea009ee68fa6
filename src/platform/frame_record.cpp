/*
 * Draws each picture or text at once and, in a browser build, also keeps the call so that
 * redrawFrame can replay it. The record is a list of steps whose last one is still open: draws go
 * into it, endFrameStep closes it, and clearFrame throws the whole list away. Replay goes through
 * the inner draw, so it adds nothing to the record.
 */
#include "frame_record.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

#ifdef __EMSCRIPTEN__
constexpr bool kRecorded = true;
#else
constexpr bool kRecorded = false;
#endif

// One picture or one text, with everything its drawing call took.
struct FrameDraw {
    ALLEGRO_BITMAP* const* picture; // null for a text
    ALLEGRO_FONT* const* font;      // null for a picture
    ALLEGRO_COLOR colour;
    float x;
    float y;
    int flags;
    std::string text;
};

bool sameColour(const ALLEGRO_COLOR& a, const ALLEGRO_COLOR& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool sameDraw(const FrameDraw& a, const FrameDraw& b) {
    return a.picture == b.picture && a.font == b.font && sameColour(a.colour, b.colour) &&
           a.x == b.x && a.y == b.y && a.flags == b.flags && a.text == b.text;
}

// The draws between two flips, drawn `times` times in a row.
struct FrameStep {
    std::vector<FrameDraw> draws;
    unsigned times;
};

bool sameDraws(const FrameStep& a, const FrameStep& b) {
    if (a.draws.size() != b.draws.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.draws.size(); ++i) {
        if (!sameDraw(a.draws[i], b.draws[i])) {
            return false;
        }
    }
    return true;
}

// A canvas no clear has reached yet holds transparent black.
ALLEGRO_COLOR clearColour{0, 0, 0, 0};
// The last step is the one being drawn.
std::vector<FrameStep> steps(1, FrameStep{{}, 1});

void record(FrameDraw draw) {
    if (kRecorded) {
        steps.back().draws.push_back(std::move(draw));
    }
}

void draw(const FrameDraw& d) {
    if (d.picture != nullptr && *d.picture != nullptr) {
        al_draw_bitmap(*d.picture, d.x, d.y, d.flags);
    } else if (d.font != nullptr && *d.font != nullptr) {
        al_draw_text(*d.font, d.colour, d.x, d.y, d.flags, d.text.c_str());
    }
}

} // namespace

void clearFrame(ALLEGRO_COLOR colour) {
    al_clear_to_color(colour);
    if (kRecorded) {
        clearColour = colour;
        // One empty step is left, since record and endFrameStep call steps.back(), which needs a
        // non-empty list.
        steps.assign(1, FrameStep{{}, 1});
    }
}

void drawPicture(ALLEGRO_BITMAP* const* picture, float x, float y, int flags) {
    FrameDraw d{picture, nullptr, ALLEGRO_COLOR{}, x, y, flags, {}};
    draw(d);
    record(std::move(d));
}

void drawText(ALLEGRO_FONT* const* font, ALLEGRO_COLOR colour, float x, float y, int flags,
              const char* format, ...) {
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    // A text longer than 255 bytes is cut here, so the screen and the record hold the same
    // shortened text.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    FrameDraw d{nullptr, font, colour, x, y, flags, text};
    draw(d);
    record(std::move(d));
}

void endFrameStep() {
    // A flip with no new draws, such as one answering an exposure, adds no step.
    if (!kRecorded || steps.back().draws.empty()) {
        return;
    }
    std::size_t last = steps.size() - 1;
    // The comparison reaches one step back: A, A, A becomes one step with times 3, while A, B, A
    // stays three, since merging across B would change the drawing order.
    if (last > 0 && sameDraws(steps[last], steps[last - 1])) {
        ++steps[last - 1].times;
        steps.back().draws.clear();
        return;
    }
    steps.push_back(FrameStep{{}, 1});
}

void redrawFrame() {
    al_clear_to_color(clearColour);
    for (const FrameStep& step : steps) {
        // Repeats are drawn in full, because translucent pixels and soft text edges build up with
        // each pass.
        for (unsigned time = 0; time < step.times; ++time) {
            for (const FrameDraw& d : step.draws) {
                draw(d);
            }
        }
    }
}
