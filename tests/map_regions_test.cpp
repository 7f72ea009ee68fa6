/*
 * Checks hitTestMap, which turns a map point into a StateId or 0, with fixed points and with
 * points taken from kMapRegions. The corner test reads its bounds from the table, so it follows a
 * moved rectangle, except for the literal 486, 515, 306 and 361 of the overlaps. The last test
 * pins the order that lets id - 1 serve as an index.
 */
#include "map_regions.h"

#include <gtest/gtest.h>

namespace {

struct Probe {
    std::int32_t x, y;
    StateId expected;
};

TEST(HitTestMap, BoundaryPointsAndOverlaps) {
    // The smallest int32 is written as a subtraction because the literal 2147483648 does not fit a
    // 32-bit int.
    const Probe probes[] = {
        {486, 215, 9},
        {330, 515, 25}, // overlaps: the earlier row wins
        {155, 10, 1},
        {230, 102, 1},
        {154, 10, 0},
        {231, 102, 0},
        {14, 212, 4},
        {13, 212, 0},
        {578, 170, 11},
        {579, 170, 0},
        {540, 190, 0},
        {530, 230, 14},
        {529, 230, 0},
        {575, 247, 14},
        {576, 247, 0},
        {565, 250, 15},
        {566, 250, 0},
        {578, 226, 13},
        {300, 599, 26},
        {300, 600, 26},
        {300, 601, 0},
        {-1, -1, 0},
        {0, 0, 0},
        {599, 599, 0},
        {-2147483647 - 1, 300, 0},
        {300, 2147483647, 0},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(hitTestMap(p.x, p.y), p.expected) << "(" << p.x << ", " << p.y << ")";
    }
}

TEST(HitTestMap, EveryRowAnswersAtItsFourCornersUnlessAnEarlierRowCoversThem) {
    for (const MapRegion& region : kMapRegions) {
        const Probe corners[] = {{region.xFrom, region.yFrom, region.state},
                                 {region.xTo, region.yFrom, region.state},
                                 {region.xFrom, region.yTo, region.state},
                                 {region.xTo, region.yTo, region.state}};
        // Taken by value, since a covered corner gets another expected state below.
        for (Probe corner : corners) {
            // Where an earlier row wins: Pernambuco's left column under Piaui and
            // Rio Grande do Sul's top edge under Santa Catarina.
            if (region.state == 13 && corner.x == 486) {
                corner.expected = 9;
            }
            // Applies to the corner (361, 515) but not to (250, 515), which lies left of 306 and
            // still answers 26.
            if (region.state == 26 && corner.y == 515 && corner.x <= 361 && corner.x >= 306) {
                corner.expected = 25;
            }
            EXPECT_EQ(hitTestMap(corner.x, corner.y), corner.expected)
                << "row " << region.state << " corner (" << corner.x << ", " << corner.y << ")";
        }
    }
}

TEST(HitTestMap, RowsStandInStateIdOrder) {
    for (StateId id = 1; id <= kStateCount; ++id) {
        EXPECT_EQ(kMapRegions[id - 1].state, id);
    }
}

} // namespace
