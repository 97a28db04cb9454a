// The reader of one compiled screen image: it hands the screen's records one
// by one to the constructors that build the object tree, knowing only how
// long each record is and which may follow which. Records are skipped with
// the image readers of the compiler's side, which never read past the bytes
// they are given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "browser/rnm/rnm_class.h"
#include "browser/tmlparse/scr_layout.h"
#include "browser/tmlparse/scr_props.h"

struct NextSc;

enum ldr_state : int {
  LDR_ST_HEADER = 0,
  LDR_ST_SCR_PROPS = 1,
  LDR_ST_SUBMIT_SCR_PROPS = 2,
  LDR_ST_TRANS_SCR_PROPS = 3,
  LDR_ST_FORM_SCR_PROPS = 4,
  LDR_ST_CARDS = 5,
  LDR_ST_PINPAD = 6,
  LDR_ST_CALLFUNC_SCR_PROPS = 7,
  LDR_ST_CALL_SCR_PROPS = 8,
  LDR_ST_EMPTY = 9,
  LDR_ST_BLOCK = 10,
  LDR_ST_BLOCK_BLOCK = 11,
  LDR_ST_LOG = 12,
  LDR_ST_IMAGE = 13,
  LDR_ST_HR = 14,
  LDR_ST_BADDATA = 15,
  LDR_ST_TEXT = 16,
  LDR_ST_ANCHOR = 17,
  LDR_ST_TABLE = 18,
  LDR_ST_TABLE_ROW = 19,
  LDR_ST_TABLE_CELL = 20,
  LDR_ST_GETVAR = 21,
  LDR_ST_INPUT = 22,
  LDR_ST_SIGNATURE = 23,
  LDR_ST_BUTTON = 24,
  LDR_ST_CHECKRADIO = 25,
  LDR_ST_TEXTAREA = 26,
  LDR_ST_LIST = 27,
  LDR_ST_DROP_DOWN = 28,
  LDR_ST_PINDATA = 29,
  LDR_ST_PININPUT = 30,
  LDR_ST_EOF = 31,
};

enum ldr_obj_type : int {
  LDR_ERROR = -1,
  LDR_UNKNOWN = 0,
  LDR_HEADER = 1,
  LDR_SCREEN = 2,
  LDR_TFORM = 3,
  LDR_SUBMIT = 4,
  LDR_TRANS = 5,
  LDR_CALLFUNC = 6,
  LDR_CALL = 7,
  LDR_EMPTY = 8,
  LDR_BLOCK = 9,
  LDR_LOG = 10,
  LDR_ANCHOR = 11,
  LDR_IMAGE = 12,
  LDR_HR = 13,
  LDR_TEXT = 14,
  LDR_TABLE = 15,
  LDR_GETVAR = 16,
  LDR_INPUT = 17,
  LDR_SIGNATURE = 18,
  LDR_BUTTON = 19,
  LDR_CHECKRADIO = 20,
  LDR_TEXTAREA = 21,
  LDR_LIST = 22,
  LDR_DROP_DOWN = 23,
  LDR_BADDATA = 24,
  LDR_PINDATA = 25,
  LDR_PININPUT = 26,
  LDR_EOF = 128,
};

namespace zuk::rnm {

class CLoader {
 public:
  static constexpr Class clss{"CLoader"};

  CLoader() = default;
  CLoader(const CLoader&) = delete;
  CLoader& operator=(const CLoader&) = delete;
  // Frees the screen buffer; buffers given to add_buffer stay the caller's.
  ~CLoader();

  // Opens the compiled screen `uri` through the resource callbacks. Null
  // with -32913 (not obtainable), -32915 (a bad header) or -32901 recorded.
  static std::unique_ptr<CLoader> ctor(const char* uri);
  // A loader without a screen, fed with add_buffer.
  static std::unique_ptr<CLoader> ctor2();

  // What comes next; in a block the record's tag is consumed. LDR_ERROR
  // with the renderer's error recorded.
  ldr_obj_type get_next_obj_type();
  // The current record, the loader moved past it; null with the error
  // recorded.
  const uint8_t* get_bin_data();
  // 1 when the innermost open container ends at or before `pnt` (null: the
  // current position), its end then dropped; else 0.
  int get_last_block_flag(const uint8_t* pnt = nullptr);
  // A section of the screen: null when absent, else its bytes, with its
  // length and offset.
  const uint8_t* get_setvars_block(int* len, int* offset) const;
  const uint8_t* get_strtemplates_block(int* len, int* offset) const;
  const uint8_t* get_logrecs_block(int* len, int* offset) const;
  // The next-screen record `pos` bytes into the section whose offset is at
  // header position `blck_off_off`: bytes read, or a negative code.
  int get_next_sc(std::size_t blck_off_off, std::size_t pos, NextSc* next_sc) const;
  int get_cust_scr_props_len() const;
  // Header byte 5, signed.
  int get_screen_type() const;
  // Reads `size` bytes of blocks from `buf` until remove_buffer. 0 or -32901.
  int add_buffer(const uint8_t* buf, std::size_t size);
  void remove_buffer();

  // The buffer being read and the position in it.
  std::span<const uint8_t> image() const { return {buf_start, buf_len}; }
  std::size_t pos() const { return static_cast<std::size_t>(p - buf_start); }
  // The whole screen image (empty for a loader without a screen).
  std::span<const uint8_t> screen_image() const { return {scr_fbuf.get(), scr_len}; }
  // Stands on the record at `offset` of the current buffer in `st`.
  void move_to(std::size_t offset, ldr_state st);

  struct FreeDeleter {
    void operator()(uint8_t* b) const { std::free(b); }
  };
  struct SavedContext {
    const uint8_t* buf_start = nullptr;
    std::size_t buf_len = 0;
    const uint8_t* p = nullptr;
    ldr_state state = LDR_ST_HEADER;
  };

  const uint8_t* p = nullptr;
  const uint8_t* buf_start = nullptr;
  std::size_t buf_len = 0;
  std::unique_ptr<uint8_t, FreeDeleter> scr_fbuf;
  std::size_t scr_len = 0;
  ldr_state state = LDR_ST_HEADER;
  // Ends of the open containers, as offsets into their buffers.
  std::vector<std::size_t> stack;
  std::vector<SavedContext> buf_stack;
  uint16_t card_offset = 0;
  uint16_t pindpad_offset = 0;
  uint16_t prompt_offset = 0;
  uint16_t offsets[7] = {};
  // The form's custom properties, read when the loader passes them.
  std::optional<scr_form_view> form;

 private:
  uint16_t header16(std::size_t at) const;
  int section_size(uint16_t offset) const;
  const uint8_t* section(std::size_t field, int* len, int* offset) const;
  // Fails the walk with -32915; null.
  const uint8_t* fail();
  bool push_end(std::size_t end);
  const uint8_t* walk();
  const uint8_t* walk_props();
  const uint8_t* walk_form_props();
  const uint8_t* walk_record();
  ldr_obj_type tag_type(ldr_state* next) const;
};

}  // namespace zuk::rnm
