/*
 * Expands kTextPlaces into one entry for each string at each position, walking the rows in order
 * and multiplying out those that stand for several texts.
 */
#include "game_texts.h"

#include "round.h"
#include "state_catalogue.h"

std::vector<PlacedText> gameTextsAsDrawn() {
    std::vector<PlacedText> texts;
    for (const TextAt& at : kTextPlaces) {
        const TextPlace& place = at.place;
        auto add = [&](std::string text) {
            texts.push_back(PlacedText{std::move(text), place.fontSize, place.x, place.y});
        };
        switch (at.kind) {
        case TextKind::Fixed:
            add(at.text);
            break;
        case TextKind::StateName:
            // Any name on any of the game's lines.
            for (int line = 0; line < kRoundSize; ++line) {
                // `place` is only the first line, so the names bypass `add` and take each line's
                // own position: 5 lines of 26 names, 130 entries.
                TextPlace onLine = lineOf(kStateNameLines, line);
                for (StateId id = 1; id <= kStateCount; ++id) {
                    texts.push_back(PlacedText{stateName(id), onLine.fontSize, onLine.x, onLine.y});
                }
            }
            break;
        // Both ends are included: errors run from 0 to 4, as the game goes on at kErrorLimit (3),
        // and hits from 0 to 5.
        case TextKind::ErrorCount:
        case TextKind::HitCount:
            // As "%i" draws them.
            for (int count = 0;
                 count <= (at.kind == TextKind::ErrorCount ? kErrorLimit + 1 : kRoundSize);
                 ++count) {
                add(std::to_string(count));
            }
            break;
        }
    }
    return texts;
}
