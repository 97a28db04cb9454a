// The chip-card reader as the simulator's start-up calls it.
#pragma once

// Readies the reader and its cards: 0, or -1 when the card file cannot be
// read (the start-up then stops).
int init_icc_reader();
