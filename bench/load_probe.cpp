// Compares ways of holding the game's pictures: loads the pictures named on the command line
// the way chosen, then draws a map hit the way the game does for each state picture (a path
// with "/estados" in it), and prints what it cost.
//
//   bench_load_probe video|memory|nopreserve INFO_BAR MAP PICTURE...
//
// video:      default bitmaps, as the game loads them (OpenGL textures);
// memory:     ALLEGRO_MEMORY_BITMAP (pixels in the process, drawn by the CPU);
// nopreserve: textures with ALLEGRO_NO_PRESERVE_TEXTURE.
// Prints one line of key=value pairs: the OpenGL renderer, load time, peak and current RSS
// before and after loading, and the median time of a hit's drawing and two flips.
#include <allegro5/allegro.h>
#include <allegro5/allegro_image.h>
#include <allegro5/allegro_opengl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

double nowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

long statusKb(const char* field) {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return -1;
    }
    char line[256];
    long value = -1;
    size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            value = std::strtol(line + length + 1, nullptr, 10);
        }
    }
    std::fclose(status);
    return value;
}

void flipCanvas(ALLEGRO_DISPLAY* display, ALLEGRO_BITMAP* canvas) {
    al_set_target_backbuffer(display);
    al_draw_bitmap(canvas, 0, 0, 0);
    al_flip_display();
    al_set_target_bitmap(canvas);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_load_probe video|memory|nopreserve INFO_BAR MAP "
                             "PICTURE...\n");
        return 2;
    }
    std::string mode = argv[1];
    int flags = 0;
    if (mode == "memory") {
        flags = ALLEGRO_MEMORY_BITMAP;
    } else if (mode == "nopreserve") {
        flags = ALLEGRO_VIDEO_BITMAP | ALLEGRO_NO_PRESERVE_TEXTURE;
    } else if (mode != "video") {
        std::fprintf(stderr, "bench_load_probe: unknown mode %s\n", argv[1]);
        return 2;
    }
    if (!al_init() || !al_init_image_addon()) {
        std::fprintf(stderr, "bench_load_probe: could not initialise Allegro\n");
        return 1;
    }
    ALLEGRO_DISPLAY* display = al_create_display(600, 600);
    if (display == nullptr) {
        std::fprintf(stderr, "bench_load_probe: could not open a window\n");
        return 1;
    }
    ALLEGRO_BITMAP* canvas = al_create_bitmap(600, 600);
    al_set_target_bitmap(canvas);
    al_clear_to_color(al_map_rgb(215, 0, 0));
    flipCanvas(display, canvas);
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    long hwmBefore = statusKb("VmHWM");
    long rssBefore = statusKb("VmRSS");

    al_set_new_bitmap_flags(flags);
    std::vector<ALLEGRO_BITMAP*> pictures;
    double loadStart = nowMs();
    for (int i = 2; i < argc; ++i) {
        ALLEGRO_BITMAP* picture = al_load_bitmap(argv[i]);
        if (picture == nullptr) {
            std::fprintf(stderr, "bench_load_probe: cannot load %s\n", argv[i]);
            return 1;
        }
        pictures.push_back(picture);
    }
    double loadMs = nowMs() - loadStart;
    long hwmAfter = statusKb("VmHWM");
    long rssAfter = statusKb("VmRSS");

    // A hit, as the map screen draws it: the state's picture, a flip, the info bar, a flip.
    ALLEGRO_BITMAP* infoBar = pictures[0];
    ALLEGRO_BITMAP* map = pictures[1];
    al_draw_bitmap(map, 0, 0, 0);
    std::vector<double> hits;
    for (size_t i = 2; i < pictures.size(); ++i) {
        if (std::strstr(argv[i + 2], "/estados") == nullptr) {
            continue;
        }
        double start = nowMs();
        al_draw_bitmap(pictures[i], 0, 0, 0);
        flipCanvas(display, canvas);
        al_draw_bitmap(infoBar, 0, 0, 0);
        flipCanvas(display, canvas);
        hits.push_back(nowMs() - start);
    }
    std::sort(hits.begin(), hits.end());
    double hitMedian = hits.empty() ? 0.0 : hits[hits.size() / 2];

    std::printf("renderer=%s|load_ms=%.3f|hwm_before_kb=%ld|rss_before_kb=%ld|hwm_after_kb=%ld|"
                "rss_after_kb=%ld|hit_ms=%.3f|pictures=%zu\n",
                renderer != nullptr ? renderer : "?", loadMs, hwmBefore, rssBefore, hwmAfter,
                rssAfter, hitMedian, pictures.size());
    return 0;
}
