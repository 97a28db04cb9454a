// What tests may stand in for: the service manager's choice of service for
// an address, whether the terminal is secured (never, on this build), and
// the form processing's answers for terminal forms and submits.
#pragma once

struct fpm_cx;
struct rnm_cx;

struct cvbr_seam_calls {
  int (*service_next)(const char* name, char* uri);
  int (*is_secured)();
  int (*tform)(fpm_cx* fpm);
  int (*submit)(fpm_cx* fpm, char* uri, int size);
};

const cvbr_seam_calls& cvbr_seams();
// Installs `calls` (null: the real ones) and returns the previous ones.
const cvbr_seam_calls* cvbr_set_seams(const cvbr_seam_calls* calls);

// How a screen is opened (the renderer's RnmInit); tests open their own
// descriptions over real screens. Null: the renderer's. The previous one.
using cvbr_screen_opener = rnm_cx* (*)(const char* uri);
cvbr_screen_opener cvbr_set_screen_opener(cvbr_screen_opener opener);
rnm_cx* cvbr_open_screen(const char* uri);
