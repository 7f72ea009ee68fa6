/*
 * Tests the map's click rectangles from two sides: what hitTestMap answers for a point, and what
 * kMapRegions holds. The probe and corner tests run the lookup, where a point outside the
 * rectangles gives 0 and the earlier row wins an overlap. The last test compares the table field
 * by field with a handwritten copy, so a bound changed in kMapRegions must be changed here too,
 * even where the corner test still passes.
 */
#include "map_regions.h"

#include <gtest/gtest.h>

namespace {

struct Probe {
    std::int32_t x, y;
    StateId expected;
};

TEST(HitTestMap, BoundaryPointsAndOverlaps) {
    // The probes come mostly in pairs astride a bound, since bounds are inclusive: x 155 answers 1
    // and x 154 answers 0. Others fall in gaps between rectangles, such as (540, 190), which is
    // below row 11 (y to 185) and above row 12 (y from 196).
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
        // The copy lets the two overlap cases replace the expected state while the corner array
        // stays const.
        for (Probe corner : corners) {
            // Where an earlier row wins: Pernambuco's left column under Piaui and
            // Rio Grande do Sul's top edge under Santa Catarina.
            if (region.state == 13 && corner.x == 486) {
                corner.expected = 9;
            }
            // Rows 25 and 26 share the line y 515 for x 306 to 361, so of row 26's two top corners
            // just the right one goes to 25.
            if (region.state == 26 && corner.y == 515 && corner.x <= 361 && corner.x >= 306) {
                corner.expected = 25;
            }
            EXPECT_EQ(hitTestMap(corner.x, corner.y), corner.expected)
                << "row " << region.state << " corner (" << corner.x << ", " << corner.y << ")";
        }
    }
}

// The click table of the map screen, written out by hand: every row, every bound.
struct Row {
    StateId state;
    const char* name;
    std::int32_t xFrom, xTo, yFrom, yTo;
};

// Both ends of a range belong to the rectangle. Rows 13 and 14 therefore meet without overlap, one
// ending at y 226 and the next starting at 227.
const Row kExpectedRegions[] = {
    {1, "Roraima", 155, 230, 10, 102},
    {2, "Amapa", 296, 366, 30, 94},
    {3, "Amazonas", 50, 230, 103, 210},
    {4, "Acre", 14, 112, 212, 260},
    {5, "Rondonia", 130, 217, 215, 300},
    {6, "Para", 246, 377, 100, 205},
    {7, "Tocantins", 361, 408, 216, 289},
    {8, "Maranhao", 400, 455, 110, 215},
    {9, "Piaui", 456, 486, 140, 235},
    {10, "Ceara", 487, 530, 137, 195},
    {11, "Rio Grande do Norte", 531, 578, 168, 185},
    {12, "Paraiba", 531, 578, 196, 208},
    {13, "Pernambuco", 486, 578, 210, 226},
    {14, "Alagoas", 530, 575, 227, 247},
    {15, "Sergipe", 530, 565, 248, 269},
    {16, "Bahia", 410, 521, 242, 316},
    {17, "Mato Grosso", 222, 345, 240, 353},
    {18, "Goias", 350, 400, 295, 370},
    {19, "Mato Grosso do Sul", 240, 330, 365, 430},
    {20, "Minas Gerais", 410, 477, 326, 412},
    {21, "Sao Paulo", 344, 407, 405, 450},
    {22, "Espirito Santo", 484, 511, 368, 413},
    {23, "Rio de Janeiro", 441, 491, 420, 443},
    {24, "Parana", 300, 376, 451, 483},
    {25, "Santa Catarina", 306, 388, 488, 515},
    {26, "Rio Grande do Sul", 250, 361, 515, 600},
};

TEST(MapRegions, EveryRowHoldsItsStateAndFourBoundsInStateIdOrder) {
    // Must stop the test on a mismatch, because one index runs over both arrays below.
    ASSERT_EQ(std::size(kExpectedRegions), std::size(kMapRegions));
    for (std::size_t i = 0; i < std::size(kExpectedRegions); ++i) {
        const Row& row = kExpectedRegions[i];
        const MapRegion& region = kMapRegions[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(region.state, row.state);
        // The name is looked up after the id has matched, so a wrong id is reported once and is
        // not passed on to stateName.
        if (region.state == row.state) {
            EXPECT_STREQ(stateName(region.state), row.name);
        }
        EXPECT_EQ(region.xFrom, row.xFrom);
        EXPECT_EQ(region.xTo, row.xTo);
        EXPECT_EQ(region.yFrom, row.yFrom);
        EXPECT_EQ(region.yTo, row.yTo);
    }
}

} // namespace
