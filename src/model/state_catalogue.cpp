#include "state_catalogue.h"

#define QUIVARA_STATE(name, code)                                                                  \
    { name, code, "img/estados/" code ".png", "img/estadosRed/" code ".png" }

// A compiled constant: complete before main runs and never written.
const StateEntry StateCatalogue[kStateCount] = {
    QUIVARA_STATE("Roraima", "RR"),
    QUIVARA_STATE("Amapa", "AP"),
    QUIVARA_STATE("Amazonas", "AM"),
    QUIVARA_STATE("Acre", "AC"),
    QUIVARA_STATE("Rondonia", "RO"),
    QUIVARA_STATE("Para", "PA"),
    QUIVARA_STATE("Tocantins", "TO"),
    QUIVARA_STATE("Maranhao", "MA"),
    QUIVARA_STATE("Piaui", "PI"),
    QUIVARA_STATE("Ceara", "CE"),
    QUIVARA_STATE("Rio Grande do Norte", "RN"),
    QUIVARA_STATE("Paraiba", "PB"),
    QUIVARA_STATE("Pernambuco", "PE"),
    QUIVARA_STATE("Alagoas", "AL"),
    QUIVARA_STATE("Sergipe", "SE"),
    QUIVARA_STATE("Bahia", "BA"),
    QUIVARA_STATE("Mato Grosso", "MT"),
    QUIVARA_STATE("Goias", "GO"),
    QUIVARA_STATE("Mato Grosso do Sul", "MS"),
    QUIVARA_STATE("Minas Gerais", "MG"),
    QUIVARA_STATE("Sao Paulo", "SP"),
    QUIVARA_STATE("Espirito Santo", "ES"),
    QUIVARA_STATE("Rio de Janeiro", "RJ"),
    QUIVARA_STATE("Parana", "PR"),
    QUIVARA_STATE("Santa Catarina", "SC"),
    QUIVARA_STATE("Rio Grande do Sul", "RS"),
};

#undef QUIVARA_STATE

const StateEntry& stateEntry(StateId id) {
    return StateCatalogue[id - 1];
}

const char* stateName(StateId id) {
    return stateEntry(id).name;
}
