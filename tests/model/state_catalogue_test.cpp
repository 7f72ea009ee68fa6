/*
 * Compares the state catalogue with a handwritten table of ids, names and codes. Names are read
 * both through stateEntry and through stateName, so the two ways in must agree, and the picture
 * paths are derived from the code rather than listed. A second test checks properties across the
 * catalogue: name length, plain characters and distinct codes.
 */
#include "state_catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

struct Row {
    StateId id;
    const char* name;
    const char* code;
};

const Row kExpected[] = {
    {1, "Roraima", "RR"},
    {2, "Amapa", "AP"},
    {3, "Amazonas", "AM"},
    {4, "Acre", "AC"},
    {5, "Rondonia", "RO"},
    {6, "Para", "PA"},
    {7, "Tocantins", "TO"},
    {8, "Maranhao", "MA"},
    {9, "Piaui", "PI"},
    {10, "Ceara", "CE"},
    {11, "Rio Grande do Norte", "RN"},
    {12, "Paraiba", "PB"},
    {13, "Pernambuco", "PE"},
    {14, "Alagoas", "AL"},
    {15, "Sergipe", "SE"},
    {16, "Bahia", "BA"},
    {17, "Mato Grosso", "MT"},
    {18, "Goias", "GO"},
    {19, "Mato Grosso do Sul", "MS"},
    {20, "Minas Gerais", "MG"},
    {21, "Sao Paulo", "SP"},
    {22, "Espirito Santo", "ES"},
    {23, "Rio de Janeiro", "RJ"},
    {24, "Parana", "PR"},
    {25, "Santa Catarina", "SC"},
    {26, "Rio Grande do Sul", "RS"},
};

TEST(StateCatalogue, EveryRowHasItsNameCodeAndPaths) {
    // A longer table here would ask stateEntry for ids past kStateCount, so a count mismatch ends
    // the test.
    ASSERT_EQ(std::size(kExpected), static_cast<size_t>(kStateCount));
    for (const Row& row : kExpected) {
        SCOPED_TRACE(row.name);
        const StateEntry& entry = stateEntry(row.id);
        EXPECT_STREQ(entry.name, row.name);
        EXPECT_STREQ(stateName(row.id), row.name);
        EXPECT_STREQ(entry.code, row.code);
        EXPECT_EQ(std::string(entry.picturePath), std::string("img/estados/") + row.code + ".png");
        EXPECT_EQ(std::string(entry.redPicturePath),
                  std::string("img/estadosRed/") + row.code + ".png");
    }
}

TEST(StateCatalogue, NamesArePlainAsciiOfFourToNineteenCharactersAndCodesAreUnique) {
    std::set<std::string> codes;
    for (StateId id = 1; id <= kStateCount; ++id) {
        std::string name = stateName(id);
        // The limits fit the names exactly: Acre and Para have 4 characters, Rio Grande do Norte
        // has 19.
        EXPECT_GE(name.size(), 4u) << name;
        EXPECT_LE(name.size(), 19u) << name;
        for (unsigned char c : name) {
            EXPECT_TRUE(c >= 0x20 && c < 0x7f) << name;
        }
        // The set keeps one copy of a repeated code, so two states sharing one would leave its
        // size below kStateCount.
        codes.insert(stateEntry(id).code);
    }
    EXPECT_EQ(codes.size(), static_cast<size_t>(kStateCount));
    EXPECT_EQ(codes.count("DF"), 0u) << "the Federal District is no state of the game";
}

} // namespace
