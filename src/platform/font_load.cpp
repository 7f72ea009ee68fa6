#include "font_load.h"

#include "font_check.h"
#include "game_files.h"
#include "game_texts.h"
#include "game_window.h"
#include "open_file.h"

#include <allegro5/allegro_ttf.h>

#include <cstring>
#include <vector>

namespace {

// The drawn font the check made of the font file: both fonts read their glyphs from here, so
// nothing is read from the disk after the check and the file's own bytes are not kept.
std::vector<unsigned char> fontBytes;

// An Allegro file over fontBytes, read-only; one for each font, since each keeps its place.
struct FontReader {
    std::size_t at;
    bool ended;
};
FontReader readers[2];

FontReader& readerOf(ALLEGRO_FILE* file) {
    return *static_cast<FontReader*>(al_get_file_userdata(file));
}

size_t readBytes(ALLEGRO_FILE* file, void* into, size_t count) {
    FontReader& reader = readerOf(file);
    std::size_t left = reader.at < fontBytes.size() ? fontBytes.size() - reader.at : 0;
    if (count > left) {
        count = left;
        reader.ended = true;
    }
    std::memcpy(into, fontBytes.data() + reader.at, count);
    reader.at += count;
    return count;
}

bool seekTo(ALLEGRO_FILE* file, int64_t offset, int whence) {
    FontReader& reader = readerOf(file);
    int64_t base = whence == ALLEGRO_SEEK_SET   ? 0
                   : whence == ALLEGRO_SEEK_CUR ? int64_t(reader.at)
                                                : int64_t(fontBytes.size());
    if (base + offset < 0 || base + offset > int64_t(fontBytes.size())) {
        return false;
    }
    reader.at = std::size_t(base + offset);
    reader.ended = false;
    return true;
}

const ALLEGRO_FILE_INTERFACE kFontFile = {
    nullptr,                                                      // open: not used
    [](ALLEGRO_FILE*) { return true; },                           // close: the bytes stay
    readBytes,                                                    // read
    [](ALLEGRO_FILE*, const void*, size_t) { return size_t(0); }, // write
    [](ALLEGRO_FILE*) { return true; },                           // flush
    [](ALLEGRO_FILE* file) { return int64_t(readerOf(file).at); },
    seekTo,
    [](ALLEGRO_FILE* file) { return readerOf(file).ended; },
    [](ALLEGRO_FILE*) { return 0; },                          // error
    [](ALLEGRO_FILE*) { return ""; },                         // error message
    [](ALLEGRO_FILE* file) { readerOf(file).ended = false; }, // clear error
    [](ALLEGRO_FILE*, int) { return -1; },                    // unget: not used by FreeType
    [](ALLEGRO_FILE*) { return off_t(fontBytes.size()); },
};

ALLEGRO_FONT* fontAt(int size, FontReader& reader) {
    reader = FontReader{0, false};
    ALLEGRO_FILE* file = al_create_file_handle(&kFontFile, &reader);
    // The font owns the file from here, even when it could not be made.
    return file == nullptr ? nullptr : al_load_ttf_font_f(file, kFontPath, size, 0);
}

} // namespace

bool loadGameFonts(ALLEGRO_FONT*& small, ALLEGRO_FONT*& large, std::string& refusal) {
    small = large = nullptr;
    refusal.clear();
    // Made again (a page's display given back): the drawn font of the first time.
    if (fontBytes.empty()) {
        std::vector<unsigned char> file;
        if (!readGameFile(kFontPath, file)) {
            return false;
        }
        CheckedFont checked;
        FontVerdict verdict = checkFont(file.data(), file.size(), gameTextsAsDrawn(), kWindowWidth,
                                        kWindowHeight, &checked);
        if (verdict != FontVerdict::Sound) {
            refusal = verdictName(verdict);
            return false;
        }
        fontBytes = std::move(checked.drawn);
    }
    small = fontAt(kSmallFontSize, readers[0]);
    large = fontAt(kLargeFontSize, readers[1]);
    if (small == nullptr || large == nullptr) {
        for (ALLEGRO_FONT** font : {&small, &large}) {
            if (*font != nullptr) {
                al_destroy_font(*font);
                *font = nullptr;
            }
        }
        return false;
    }
    return true;
}
