// The engine's own steps around a run and at power-on.
#pragma once

int cvbr_init(const char* uri, char* buf_in, int in_size, char* buf_out, int out_size);
int cvbr_exit();
int need_upgrade();
int process_after_update();
// Records a first run that ended on an error before any page showed, when an
// embedded page failed to compile: the start failed as a power-on does.
void cvbr_first_run_failed();
// 1 when the run must end with *rc.
int check_cache_is_modified(int* rc);
int init_crypto(int upgrade_flag);
// The hard reset; always 0.
int CvbrReset(const char* message, int soft);
// 1 when the terminal has a non-empty "terminal.password".
int cvbr_terminal_initialised();
// Full path of a marker file of the browser ("cvbr.cfg", "isrunning").
bool cvbr_marker_path(const char* name, char* path, int size);
// Creates the marker file `name`, empty, or removes it.
void cvbr_create_marker(const char* name);
void cvbr_remove_marker(const char* name);
