#include "assets.h"
#include "frame_record.h"
#include "game_window.h"
#include "map_regions.h"
#include "round.h"
#include "screen_flow.h"

Screen runMapScreen() {
    clearFrame(assets.backgroundRed);
    drawPicture(&assets.mapPicture, 0, 0, 0);
    drawInfoBar();
    StateList& pending = gameRound.pending;
    for (;;) {
        if (pending.head == nullptr || gameRound.hitCount == kRoundSize) {
            return Screen::Win;
        }
        if (gameRound.errorCount > kErrorLimit) {
            return Screen::Lose;
        }
        ClickPosition click = waitForClick();
        StateId id = hitTestMap(click.x, click.y);
        if (id == 0) {
            // Outside every state: neither a hit nor an error.
        } else if (pending.find(id)) {
            drawStatePicture(assets.statePictures[id]);
            flipDisplay();
            ++gameRound.hitCount;
            pending.remove(id);
        } else {
            // Not drawn for this game, or already found (its picture stays lit).
            ++gameRound.errorCount;
        }
        drawInfoBar();
    }
}
