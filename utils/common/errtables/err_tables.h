// The module tables of {code, text}, one file each, searched in the order of
// utils/common/err_registry.cpp.
#pragma once

#include <cstdint>
#include <span>

// An aggregate without constructors, which lets the tables be written as brace lists and built at
// compile time.
struct err2str {
  int32_t code;
  // Points to a string literal in the tables shown, so it is not owned and must not be freed.
  const char* str;
};

using err2str_table = std::span<const err2str>;

// The extern is needed because a namespace-scope const is otherwise local to its source file. The
// order of these declarations has no effect on the search.
extern const err2str_table err2str_imager;
extern const err2str_table err2str_icc;
extern const err2str_table err2str_vkbrd;
extern const err2str_table err2str_mag;
extern const err2str_table err2str_pam;
extern const err2str_table err2str_istp;
extern const err2str_table err2str_varlib;
extern const err2str_table err2str_cfgm;
extern const err2str_table err2str_bxml;
// Spelled the other way round from its neighbours; declaration, definition and users have to agree
// on it.
extern const err2str_table str2err_initm;
extern const err2str_table err2str_cvbr;
extern const err2str_table err2str_rnm;
extern const err2str_table err2str_http;
extern const err2str_table err2str_ssl;
extern const err2str_table err2str_fpm;
extern const err2str_table err2str_common;
extern const err2str_table err2str_logger;
extern const err2str_table err2str_hcl;
extern const err2str_table err2str_peripheral;
extern const err2str_table err2str_cvmsg;
extern const err2str_table err2str_pw;
extern const err2str_table err2str_trans;
extern const err2str_table err2str_services;
extern const err2str_table err2str_platform;
