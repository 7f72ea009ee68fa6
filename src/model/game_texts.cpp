#include "game_texts.h"

#include "round.h"
#include "state_catalogue.h"

std::vector<PlacedText> gameTextsAsDrawn() {
    std::vector<PlacedText> texts;
    for (const TextPlace& place : kTextPlaces) {
        auto add = [&](std::string text) {
            texts.push_back(PlacedText{std::move(text), place.fontSize, place.x, place.y});
        };
        switch (place.kind) {
        case TextKind::Fixed:
            add(place.text);
            break;
        case TextKind::StateName:
            for (StateId id = 1; id <= kStateCount; ++id) {
                add(stateName(id));
            }
            break;
        case TextKind::ErrorCount:
        case TextKind::HitCount:
            // As "%i" draws them.
            for (int count = 0;
                 count <= (place.kind == TextKind::ErrorCount ? kErrorLimit + 1 : kRoundSize);
                 ++count) {
                add(std::to_string(count));
            }
            break;
        }
    }
    return texts;
}
