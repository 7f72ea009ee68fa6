#include "platform_messages.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <allegro5/allegro_native_dialog.h>

#include <direct.h>
#include <windows.h>

#include <sstream>
#include <vector>
#endif

std::string noDisplayMessage() {
#if defined(_WIN32)
    return "quivara: no display could be opened (check the graphics driver)\n";
#elif defined(__EMSCRIPTEN__)
    return "quivara: no display could be opened (the browser gave the page no WebGL)\n";
#else
    // Without an X server the mouse driver and the display are what fail first.
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        return "quivara: no display could be opened: DISPLAY is not set; "
               "DISPLAY must name a running X display\n";
    }
    return std::string("quivara: no display could be opened on DISPLAY=") + display +
           "; DISPLAY must name a running X display\n";
#endif
}

#ifdef _WIN32
namespace {

// The folder the game looked in (its working folder), in UTF-8 as the box takes it, whatever
// the system's code page: a folder's name may have accents.
std::string workingFolder() {
    std::vector<wchar_t> wide(MAX_PATH + 1);
    while (_wgetcwd(wide.data(), static_cast<int>(wide.size())) == nullptr) {
        if (errno != ERANGE) {
            return ".";
        }
        wide.resize(wide.size() * 2);
    }
    int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), -1, nullptr, 0, nullptr, nullptr);
    std::string folder(size > 0 ? static_cast<std::size_t>(size) : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), -1, folder.data(), size, nullptr, nullptr);
    folder.resize(std::strlen(folder.c_str()));
    return folder;
}

// The files a message lists, one to a line, indented: at most `most` of them, and how many
// more there are.
std::string listedFiles(const std::string& message, std::size_t most) {
    std::istringstream lines(message);
    std::string line;
    std::string listed;
    std::size_t count = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("  ", 0) != 0) {
            continue;
        }
        if (++count <= most) {
            // A file's line may end in the game's English reason ("  img/SHOWG.ttf: ..."):
            // the player is given the path alone.
            listed += line.substr(0, line.find(": ")) + "\n";
        }
    }
    if (count > most) {
        listed += "  ... e mais " + std::to_string(count - most) + "\n";
    }
    return listed;
}

// The way out when files of the game are missing: a new copy of them.
constexpr const char* kGetAgain = "descompacte de novo o arquivo .zip do jogo (ou instale o "
                                  "jogo de novo) e abra-o pelo quivara.exe da pasta nova.";
constexpr const char* kDriver =
    "Atualize o driver de vídeo (pelo Windows Update ou pelo site do fabricante da placa de "
    "vídeo), reinicie o computador e abra o jogo de novo.";

// What happened and what to do, for the player.
std::string forThePlayer(const std::string& message, StartUpFailure kind) {
    switch (kind) {
    case StartUpFailure::SetUp:
        return std::string("O Quivara não conseguiu se preparar para começar (a biblioteca "
                           "Allegro, que vai dentro dele, falhou).\n\nFeche outros programas e "
                           "abra o jogo de novo. Se não der certo, ") +
               kGetAgain;
    case StartUpFailure::NoDisplay:
        return std::string("O Quivara não conseguiu abrir a sua janela.\n\n") + kDriver;
    case StartUpFailure::NoTexture:
        return std::string("O driver de vídeo deste computador não deixou o Quivara desenhar a "
                           "tela.\n\n") +
               kDriver;
    case StartUpFailure::NoImgFolder:
        return "O Quivara não achou a pasta img, que tem as figuras e a fonte do jogo, em " +
               workingFolder() +
               ".\n\nAbra o jogo pelo quivara.exe de dentro da pasta Quivara, onde fica a "
               "pasta img, ou pelo atalho do menu Iniciar. Se a pasta img não estiver lá, " +
               kGetAgain;
    case StartUpFailure::MissingFiles:
        return "Faltam arquivos do jogo em " + workingFolder() + ", ou eles estão danificados:\n" +
               listedFiles(message, 12) + "\nPara jogar, " + kGetAgain;
    case StartUpFailure::Other:
        break;
    }
    return "O Quivara não conseguiu começar.\n\nAbra o jogo de novo. Se não der certo, " +
           std::string(kGetAgain) + "\n\nO jogo disse (em inglês):\n" + message;
}

} // namespace
#endif

void reportStartUpFailure(const std::string& message, [[maybe_unused]] StartUpFailure kind) {
    std::fputs(message.c_str(), stderr);
    std::fflush(stderr);
#ifdef _WIN32
    // No heading, so the box shows the text alone; no last newline.
    std::string text = forThePlayer(message, kind);
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    al_show_native_message_box(nullptr, "Quivara", "", text.c_str(), nullptr,
                               ALLEGRO_MESSAGEBOX_ERROR);
#endif
}
