// SPDX-License-Identifier: MIT
// The levels of the lookups and the power level are firmware/c's portable
// C (log10levels.h), compiled here over the tables of any pair: the one
// description of each level, which the AVR routines are held to for every
// x. Internal to the model library.
#ifndef LOGTABLE_MODEL_SRC_PORTABLE_TABLES_HPP
#define LOGTABLE_MODEL_SRC_PORTABLE_TABLES_HPP

#include <cstdint>

#include "log10levels.h"
#include "logtable/lookup.hpp"

namespace logtable::detail {

inline log10tables portable_tables(const LookupTables& tables) {
    return {tables.entries[0].data(), tables.entries[1].data(), tables.entries[2].data(),
            static_cast<std::uint16_t>(tables.params.dbmax)};
}

}  // namespace logtable::detail

#endif
