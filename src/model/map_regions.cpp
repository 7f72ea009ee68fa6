#include "map_regions.h"

// One row a state of states.def: a row left out would compile as a state nobody can click.
#define QUIVARA_MAP_REGION(state, xFrom, xTo, yFrom, yTo) +1
static_assert(0
#include "map_regions.def"
                  == kStateCount,
              "map_regions.def needs one row for each state of states.def");
#undef QUIVARA_MAP_REGION

#define QUIVARA_MAP_REGION(state, xFrom, xTo, yFrom, yTo) {state, xFrom, xTo, yFrom, yTo},

// A compiled constant, like the catalogue.
const MapRegion kMapRegions[kStateCount] = {
#include "map_regions.def"
};

#undef QUIVARA_MAP_REGION

StateId hitTestMap(std::int32_t x, std::int32_t y) {
    for (const MapRegion& region : kMapRegions) {
        if (region.xFrom <= x && x <= region.xTo && region.yFrom <= y && y <= region.yTo) {
            return region.state;
        }
    }
    return 0;
}
