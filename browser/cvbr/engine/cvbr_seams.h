// What tests may stand in for: the service manager's choice of service for
// an address, and whether the terminal is secured (never, on this build).
#pragma once

struct cvbr_seam_calls {
  int (*service_next)(const char* name, char* uri);
  int (*is_secured)();
};

const cvbr_seam_calls& cvbr_seams();
// Installs `calls` (null: the real ones) and returns the previous ones.
const cvbr_seam_calls* cvbr_set_seams(const cvbr_seam_calls* calls);
