// In-place ASCII case conversion; bytes other than the letters are left as
// they are (also those above 127, whatever the locale).
#pragma once

// a-z to A-Z; returns s.
char* strupr(char* s);
// A-Z to a-z; returns s.
char* strlwr(char* s);
