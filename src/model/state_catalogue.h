// The 26 states of Brazil as the game knows them: number, name, code and pictures.
#pragma once

#include <cstdint>

// A state's row in the catalogue, counted from 1; 0 names no state.
using StateId = std::int32_t;

// The rows of states.def, counted: every other table of the states is checked against it.
#define QUIVARA_STATE(name, code, picturePath, redPicturePath) +1
constexpr StateId kStateCount = 0
#include "states.def"
    ;
#undef QUIVARA_STATE

struct StateEntry {
    const char* name;
    const char* code;
    const char* picturePath;
    const char* redPicturePath;
};

// Row k - 1 holds StateId k; the rows are those of states.def.
extern const StateEntry StateCatalogue[kStateCount];

// Defined for 1..kStateCount only.
const StateEntry& stateEntry(StateId id);
const char* stateName(StateId id);
