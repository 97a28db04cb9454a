// Card data in the store: the card variables that hold what was read from a
// card (its tracks, PAN, security codes, PIN block), system variables and a
// service's copies of them alike. The card parsers, which write them and
// keep their one list, lie above the store and install the entry that names
// them at power-on; before that no card has been read, so no variable is
// card data.
//
// The store never puts their values on the disk: every file it writes keeps
// their records with an empty value (a string or date without value bytes,
// an opaque of length 0, an integer 0). A scope loaded from files that an
// older store wrote with card data in them starts with those variables
// empty, and its files are written again, twice, so that neither
// a file nor its backup keeps the old values; a power cut amid those writes
// leaves the scope's scrub marker, and the next load writes them twice
// again (scope_file.cpp).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "utils/common/entry.h"
#include "varlib/varlib_types.h"

// card_data_var(name): whether a variable of that name holds card data.
extern zuk::Entry<bool(std::string_view name)> varlib_card_data_var;

// Every card-data variable of the scopes in memory back to its type's
// empty value, with no undo copy that an undo could bring back. Called when
// the sale that read the card ends. Always 0.
int VarlibClearCardData();

// Internal to the store.

// Whether `var` is a card-data variable (not a built-in).
bool varlib_is_card_data(const tml_var& var);
// A card-data variable's value in its file: the size of its empty value,
// written into `out` when it has room (a size query passes none).
int varlib_card_data_save(const tml_var& var, std::span<uint8_t> out);
// Empties every card-data variable of `scope`: the number of them that held
// a value.
int varlib_card_data_clear(tml_scope* scope);
