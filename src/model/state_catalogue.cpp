#include "state_catalogue.h"

#define QUIVARA_STATE(name, code, picturePath, redPicturePath)                                     \
    {name, code, picturePath, redPicturePath},

// A compiled constant: complete before main runs and never written.
const StateEntry StateCatalogue[kStateCount] = {
#include "states.def"
};

#undef QUIVARA_STATE

const StateEntry& stateEntry(StateId id) {
    return StateCatalogue[id - 1];
}

const char* stateName(StateId id) {
    return stateEntry(id).name;
}
