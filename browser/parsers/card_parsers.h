// The chip-card parser and the parsers' storage as the engine drives them at
// power-on, per run and at reset.
#pragma once

int icc_emv_open();
int icc_emv_reset();
int icc_emv_close();
// Fills `table` (a table_aid_descriptor, icc/icc_selection.h) with the
// active service's live AIDs, at most `count` rows: the rows written or a
// negative code.
int icc_getListOfAID(void* table, int count);
// Erases the parsers' storage directory: 0 or the path's error.
int parser_full_destroy();
