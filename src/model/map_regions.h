// The click areas of the map: one rectangle per state, in window pixels.
#pragma once

#include "state_catalogue.h"

struct MapRegion {
    StateId state;
    // All four bounds are inclusive.
    std::int32_t xFrom, xTo, yFrom, yTo;
};

// In StateId order (map_regions.def); where two rectangles overlap the earlier row wins.
extern const MapRegion kMapRegions[kStateCount];

// The state of the first row whose rectangle holds (x, y), or 0 when none does.
StateId hitTestMap(std::int32_t x, std::int32_t y);
