// Inter-application message, format 3.11: a header of tag-length-value
// elements followed by named string parameters. Requests carry the target,
// the source, a password hash, a random value and a display flag; replies
// only the argument count.
//
// All calls return a byte count (0 or more) or a negative code of
// iomsg_codes.h. Writers stop at the first byte that does not fit and leave
// what they wrote (the caller drops the message); readers never read past
// `size` and never write into the message.
#pragma once

#include <cstdint>

#include "utils/cvmsg/iomsg_codes.h"

// A counted string; parsed strings point into the message.
struct ia5_str {
  const char* str;
  std::int32_t len;
};

struct iomsg_header {
  ia5_str tgt;         // target application
  ia5_str src;         // calling application
  ia5_str psswd_hash;  // writing: the password itself; parsing: the received hash
  std::uint8_t disp_ctrl;
  std::uint32_t rnd;
  std::uint8_t argnum;
};

// The most parameters a message holds: the count is rewritten in place in
// three bytes.
inline constexpr int IOMSG_MAX_ARGS = 127;

// Writes a request header from `hdr` (argument count 0).
int iomsg_create_inp_header(const iomsg_header* hdr, char* buff, int size);

// Writes the eleven bytes of a reply header.
int iomsg_create_out_header(char* buff, int size);

// Appends the parameter `id` = `value` at `buff` and counts it in the header
// at `head` (the message's start; the header must lie before `buff`).
// Returns the parameter's size; -10002 when the 128th is added (it is then
// written but not counted).
int iomsg_add_param(char* head, const char* id, const char* value, char* buff, int size);

// Fills `hdr` (cleared first; the request fields stay cleared for a reply)
// and returns the header's size.
int iomsg_parse_header(const char* buff, int size, iomsg_header* hdr);

// Reads the parameter at `buff`; 0 when `size` is 0 (no more parameters).
int iomsg_parse_param(const char* buff, int size, ia5_str* id, ia5_str* val);

// 0 when the hash of `psswd` and hdr->rnd equals the received hash in full;
// -10005 otherwise (a hash of another length included); -10001 when the
// digest fails.
int iomsg_validate_password(const iomsg_header* hdr, const char* psswd);
