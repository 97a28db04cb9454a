// Layout of a compiled screen image: one self-contained binary record per
// screen, written by the compiler and walked by the renderer's loader and the
// run time of compiled logic. Numbers are little-endian and unaligned,
// records follow each other without gaps, strings end with a 0 byte, and an
// offset is a 16-bit count from the image's first byte (0: absent), so an
// image is at most 65535 bytes long.
//
// The records' writers and readers (scr_valref.h, scr_logic.h, scr_props.h,
// scr_body.h, scr_table.h) take their sizes and codes from here.
#pragma once

#include <cstddef>
#include <cstdint>

// Header: 18 bytes, written as zeros first and completed at the end.
inline constexpr std::size_t SCR_HEADER_SIZE = 18;
inline constexpr std::size_t SCR_HDR_LENGTH = 2;         // u16 total length of the image
inline constexpr std::size_t SCR_HDR_TYPE = 5;           // u8 ScrType
inline constexpr std::size_t SCR_HDR_SCREEN_PROPS = 6;   // u16 offsets of the sections:
inline constexpr std::size_t SCR_HDR_KIND_PROPS = 8;     //   properties of screen types 3 to 7
inline constexpr std::size_t SCR_HDR_SETVARS = 10;
inline constexpr std::size_t SCR_HDR_STRTEMPLATES = 12;
inline constexpr std::size_t SCR_HDR_LOGRECS = 14;
inline constexpr std::size_t SCR_HDR_BODY = 16;          //   display and print screens
// The numbers that bound the sections: a section runs from its offset to the
// next larger of these values (the length included).
inline constexpr std::size_t scr_header_bounds[] = {SCR_HDR_LENGTH,       SCR_HDR_SCREEN_PROPS,
                                                    SCR_HDR_KIND_PROPS,   SCR_HDR_SETVARS,
                                                    SCR_HDR_STRTEMPLATES, SCR_HDR_LOGRECS,
                                                    SCR_HDR_BODY};

// The largest image: its offsets are 16-bit.
inline constexpr std::size_t SCR_MAX_IMAGE = 0xFFFF;
// Output buffers of the compiler: the first size, and the last one tried.
inline constexpr std::size_t SCR_FIRST_BUFFER = 32768;
inline constexpr std::size_t SCR_LAST_BUFFER = 65536;

enum ScrType : uint8_t {
  EMPTY_SCREEN = 0,
  DISPLAY_SCREEN = 1,
  PRINT_SCREEN = 2,
  TFORM_SCREEN = 3,
  CALLFUNC_SCREEN = 4,
  SUBMIT_SCREEN = 5,
  TRANS_SCREEN = 6,
  CALL_SCREEN = 7,
  MAX_VALUE_SCREEN = 8,
};

// Operation codes of a binary operation: assignments 0 to 5, comparisons 6 to 10.
enum scr_op : uint8_t {
  SCR_OP_SET = 0,
  SCR_OP_PLUS = 1,
  SCR_OP_MINUS = 2,
  SCR_OP_FORMAT = 3,
  SCR_OP_ITEM = 4,
  SCR_OP_NUMBER = 5,
  SCR_OP_EQUAL = 6,
  SCR_OP_NOT_EQUAL = 7,
  SCR_OP_LESS = 8,
  SCR_OP_LESS_OR_EQUAL = 9,
  SCR_OP_CONTAINS = 10,
};
inline constexpr uint8_t SCR_OP_MAX = SCR_OP_CONTAINS;

// Kind byte of an item of the variable-settings section.
inline constexpr uint8_t SCR_ITEM_SETVAR = 0;
inline constexpr uint8_t SCR_ITEM_CONDITION = 1;

// Tag bytes of body records.
enum scr_tag : uint8_t {
  SCR_TAG_BLOCK = 0,
  SCR_TAG_IMAGE = 1,
  SCR_TAG_TEXT = 2,
  SCR_TAG_ANCHOR = 3,
  SCR_TAG_TABLE = 4,
  SCR_TAG_GETVAR = 5,
  SCR_TAG_BADDATA = 6,
  SCR_TAG_INPUT = 7,
  SCR_TAG_HR = 8,
  SCR_TAG_BUTTON = 9,
  SCR_TAG_LOG = 10,
  SCR_TAG_LIST = 11,
  SCR_TAG_PININPUT = 12,
};
inline constexpr uint8_t SCR_TAG_MAX = SCR_TAG_PININPUT;

// Input types of input, button and PIN-input records.
enum InputType : int8_t {
  INP_TEXTAREA = 0,
  INP_NUMBER = 1,
  INP_DATE = 2,
  INP_TEXT = 3,
  INP_PASSWORD = 4,
  INP_CHECKBOX = 5,
  INP_RADIO = 6,
  INP_SUBMIT = 7,
  INP_RESET = 8,
  INP_SIGNATURE = 9,
  INP_PINENTRY = 10,
};
// The input-type byte of a PIN-input record.
inline constexpr uint8_t SCR_PININPUT_TYPE = 11;

// Transaction commands of a transaction screen.
inline constexpr uint8_t SCR_TRANS_NEW = 0;
inline constexpr uint8_t SCR_TRANS_SUBMIT = 1;
inline constexpr uint8_t SCR_TRANS_CONFIRM = 2;
inline constexpr uint8_t SCR_TRANS_RECORD = 3;

// Content byte of a submit screen: posted variables, or a log.
inline constexpr uint8_t SCR_SUBMIT_POSTVARS = 0;
inline constexpr uint8_t SCR_SUBMIT_LOG = 1;

// Shared pieces of body records.
inline constexpr std::size_t css_blockdata_size = 21;   // colour, 8 margins and paddings, width, height
inline constexpr std::size_t css_dimensions_size = 4;   // width, height
inline constexpr std::size_t css_format_size = 9;       // packed text format
inline constexpr std::size_t css_border_size = 3;       // packed border
inline constexpr std::size_t write_block_size = 1 + 2 + css_blockdata_size;  // tag, END, block data
inline constexpr std::size_t write_table_size = 17;     // tag to cell padding
static_assert(write_block_size == 24);

// Fixed parts of records (from the tag byte to the first string).
inline constexpr std::size_t SCR_FORM_HEAD_SIZE = 6;          // card, PIN-entry and prompt offsets
inline constexpr std::size_t SCR_TABLE_DATA_SIZE = 6;         // head, foot and body row offsets
inline constexpr std::size_t SCR_TABLE_ROW_SIZE = 4;          // END, alignments
inline constexpr std::size_t SCR_TABLE_CELL_SIZE = 11;        // END to background colour
inline constexpr std::size_t SCR_TABLE_COLUMN_SIZE = 3;       // span, width
inline constexpr std::size_t SCR_INPUT_HEAD_SIZE = 1 + 30;    // tag to columns
inline constexpr std::size_t SCR_STYLED_PAIR_SIZE = 2 * (css_format_size + css_border_size);
inline constexpr std::size_t SCR_PININPUT_SIZE = 2 + SCR_STYLED_PAIR_SIZE;
static_assert(SCR_INPUT_HEAD_SIZE == 1 + 2 + 1 + 1 + SCR_STYLED_PAIR_SIZE + 1 + 1);
static_assert(SCR_PININPUT_SIZE == 26);
