#include "game_texts.h"

#include "state_catalogue.h"

std::string gameTextCharacters() {
    std::string characters;
    auto add = [&characters](const char* text) {
        for (; *text != '\0'; ++text) {
            if (characters.find(*text) == std::string::npos) {
                characters += *text;
            }
        }
    };
    for (const char* text :
         {kStartPrompt, kMemorizeHeading, kContinuePrompt, kPlayAgainPrompt, kCounterDigits}) {
        add(text);
    }
    for (StateId id = 1; id <= kStateCount; ++id) {
        add(stateName(id));
    }
    return characters;
}
