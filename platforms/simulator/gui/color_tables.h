// The colours in which the display widget shows each display mode: per mode
// a full and a dimmed table of 256 ARGB values, index = display colour index.
#pragma once

// Builds both tables of every mode.
void init_color_tables();

// Rebuilds every mode's dimmed table for a backlight dimmed by `strength`;
// nothing when the strength is the one of the last call.
void build_dark_color_tables(int strength);
