// Quivara: memorise five states of Brazil, then find them on the map.
#include "screen_flow.h"
#include "startup.h"

int main(int, char**) {
    startUp();
    runScreenFlow();
}
