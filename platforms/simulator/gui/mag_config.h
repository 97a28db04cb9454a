// The simulated magnetic cards' file, "common/mag_cards.xml": read at
// start-up into the magnetic reader's card list.
#pragma once

// Loads the card file from the configuration directory: 0, or -1 when it
// cannot be read (the start-up then stops).
int init_mag_reader();

// Adds the cards of the file at filename to the card list (without saving):
// 0 when the file is missing or was read to its end, -1 when the reading
// stopped on an error (after its box).
int mag_parse_conf(const char* filename);
