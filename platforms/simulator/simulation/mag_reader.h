// The simulated magnetic cards, as the card file's reader and the card
// dialogs hand them to the reader.
#pragma once

// Where the card list is written back ("common/mag_cards.xml").
void mag_set_conf_name(const char* path);

// Adds a card at the head of the list: 0, or -1 for an empty name, no
// non-empty track, a name already listed, or a byte below 0x20 other than
// tab, line feed and carriage return (the card file could not carry it).
// A null or empty track is no track. With save non-zero the card file is
// rewritten (its failure is only traced).
int mag_card_add(const char* name, const char* track1, const char* track2, const char* track3, int save);
// Removes the named card and rewrites the card file; an unknown name does
// nothing.
void mag_card_del(const char* name);
// The names from the head of the list (the newest card) to its end; null at
// the end. The names stay valid until the list changes.
const char* mag_card_first();
const char* mag_card_next();
// Delivers the named card to the armed read; nothing without one, after a
// swipe, or for an unknown name.
void mag_card_swipe(const char* name);

namespace zuk::sim {

// Rewrites the card file from the list, head first; false when it could not
// (traced). The file is replaced whole: it is the old one or the new one.
bool save_file();

}  // namespace zuk::sim
