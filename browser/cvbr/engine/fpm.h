// Form processing: the input being edited, terminal forms, submits and
// user-log posts.
#pragma once

struct rnm_cx;
struct tml_scope;

struct fpm_cx {
  rnm_cx* rnm = nullptr;
  tml_scope* scope = nullptr;
};

// A context for display, terminal-form and submit screens; null otherwise.
fpm_cx* FpmInit(rnm_cx* rnm, tml_scope* scope);
void FpmClose(fpm_cx* fpm);
// 0 nothing to read; 1; 2 a key ended it; 3 time-out; 4 variant time-out;
// -32206 bad data; -32217 exit; another negative code.
int FpmTForm(fpm_cx* fpm);
// 0 or 3 (the reply is a page) with the target address in `uri`; a negative
// code.
int FpmProcessSubmit(fpm_cx* fpm, char* uri, int size);
void fpm_setVariantTimeout(int seconds);
int fpm_getVariantTimeout();
int Fpm_logsub(const char* service_id, const char* log_name, tml_scope* scope, const char* uri);
