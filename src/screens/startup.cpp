#include "startup.h"

#include "assets.h"
#include "display_loss.h"
#include "display_return.h"
#include "frame_record.h"
#include "game_files.h"
#include "game_window.h"
#include "image_addon.h"
#include "layout_drawing.h"
#include "page_taps.h"
#include "picture_upload.h"
#include "platform_messages.h"
#include "window_icon.h"

#include <allegro5/allegro_font.h>
#include <allegro5/allegro_ttf.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Nothing of the game stays on the screen behind the message: the window goes first.
[[noreturn]] void fail(const std::string& message, StartUpFailure kind) {
    stopWatchingWindow();
    if (gameWindow.display != nullptr) {
        // The textures first: the display's end would copy each of them into memory.
        releaseAssets();
        if (gameWindow.canvas != nullptr) {
            al_set_target_bitmap(nullptr);
            al_destroy_bitmap(gameWindow.canvas);
            gameWindow.canvas = nullptr;
        }
        al_destroy_display(gameWindow.display);
        gameWindow.display = nullptr;
    }
    reportStartUpFailure(message, kind);
    std::exit(1);
}

[[noreturn]] void failSetUp(const char* what) {
    fail(std::string("quivara: could not ") + what + "\n", StartUpFailure::SetUp);
}

// The folder the game looked in, for the messages: img/ is read from the working directory.
std::string workingDirectory() {
    std::vector<char> buffer(256);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            return ".";
        }
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

// The same advice fits a copy built from the sources and an installed one.
constexpr const char* kAdvice =
    "built from the sources: run scripts/setup; installed: reinstall the game";

[[noreturn]] void failFiles(const std::vector<std::string>& missing) {
    std::string folder = workingDirectory();
    struct stat img {};
    if (stat("img", &img) != 0 || !S_ISDIR(img.st_mode)) {
        fail("quivara: there is no img folder in " + folder + " (" + kAdvice + ")\n",
             StartUpFailure::NoImgFolder);
    }
    std::string message = "quivara: " + std::to_string(missing.size()) + " of the game's " +
                          std::to_string(kGameFileCount) +
                          (missing.size() == 1 ? " files is" : " files are") +
                          " missing or cannot be read in " + folder + ":\n";
    for (const std::string& path : missing) {
        message += "  " + path + "\n";
    }
    fail(message + "quivara: " + kAdvice + "\n", StartUpFailure::MissingFiles);
}

constexpr const char* kNoTexture =
    "the OpenGL driver could not create a texture (check the graphics driver)";

[[noreturn]] void failTexture(const std::string& path) {
    fail("quivara: " + path +
             " was read but could not be made ready for the screen: " + kNoTexture + "\n",
         StartUpFailure::NoTexture);
}

void failOnLoads(const LoadFailures& failures) {
    // A page whose context the browser took away meanwhile refuses every texture: that is no
    // failure, since all of them are made again once the context is back (at the next wait).
    if (!failures.noTexture.empty() && !displayIsLost()) {
        failTexture(failures.noTexture);
    }
    if (!failures.missing.empty()) {
        failFiles(failures.missing);
    }
}

// For a display made again: the same files into the same fields, or start-up's own message.
void makeAssetsAgain() {
    LoadFailures failures;
    remakeAssets(failures);
    failOnLoads(failures);
}

} // namespace

void startUp() {
    // First: al_init already opens the display and starts Allegro's event thread.
    endGameOnDisplayLoss();
    // al_init hands the library's shutdown to atexit and asks for the installed version.
    if (!al_init()) {
        failSetUp("initialise Allegro");
    }
    if (!initImageAddon()) {
        failSetUp("initialise Allegro's image addon");
    }
    if (!al_install_mouse()) {
        fail(noDisplayMessage(), StartUpFailure::NoDisplay);
    }
    if (!al_init_font_addon() || !al_init_ttf_addon()) {
        failSetUp("initialise Allegro's font addons");
    }
    // Exposures tell when the window lost its picture (covered, minimised, moved away).
    al_set_new_display_flags(ALLEGRO_GENERATE_EXPOSE_EVENTS);
    guardWindowMaking();
    gameWindow.display = makeGameDisplay();
    endWindowMakingGuard();
    if (gameWindow.display == nullptr) {
        fail(noDisplayMessage(), StartUpFailure::NoDisplay);
    }
    setWindowIcon(gameWindow.display);
    gameWindow.eventQueue = al_create_event_queue();
    if (gameWindow.eventQueue == nullptr) {
        failSetUp("create the event queue");
    }
    // The display's events from here, so that a close request during the loads is kept
    // (betweenLoads acts on it); the mouse's only once the loads are done, so that a click
    // made meanwhile is not taken for one on the start screen.
    al_register_event_source(gameWindow.eventQueue,
                             al_get_display_event_source(gameWindow.display));
    al_set_new_bitmap_flags(kTextureFlags);
    gameWindow.canvas = al_create_bitmap(kWindowWidth, kWindowHeight);
    if (gameWindow.canvas == nullptr) {
        fail(std::string("quivara: could not create the window's frame: ") + kNoTexture + "\n",
             StartUpFailure::NoTexture);
    }
    al_set_target_bitmap(gameWindow.canvas);
    al_set_window_position(gameWindow.display, 175, 0);
    assets.backgroundRed = allegroColour(kBackgroundRed);
    clearFrame(assets.backgroundRed);
    al_set_window_title(gameWindow.display, kWindowTitle);
    keepAssetsAcrossDisplayLoss(releaseAssets, makeAssetsAgain);

    LoadFailures failures;
    loadLoadingPicture(failures);
    if (!failures.noTexture.empty()) {
        failOnLoads(failures);
    }
    if (assets.loadingPicture != nullptr) {
        drawPicture(&assets.loadingPicture, 0, 0, 0);
    }
    flipDisplay();
    loadRemainingAssets(failures);
    failOnLoads(failures);

    al_register_event_source(gameWindow.eventQueue, al_get_mouse_event_source());
    connectPageTaps(gameWindow.eventQueue);
    // Not shown by itself: the first start screen draws over it.
    clearFrame(allegroColour(kStartGreen));
}
