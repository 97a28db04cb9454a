/*
 * Opens a compiled screen image and keeps a reading position in it, driven by a state that tells
 * what kind of record comes next. A caller asks get_next_obj_type for the kind and then
 * get_bin_data for the address, which also steps past the record through walk. The stack holds the
 * ends of the open containers, and get_last_block_flag takes them off one by one. Sections outside
 * the body are found through the header offsets instead, without moving the position. Another
 * buffer can be read in between with add_buffer and remove_buffer.
 */
#include "browser/rnm/CLoader.h"

#include <algorithm>

#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "browser/rnm/rnm_nextsc.h"
#include "browser/rnm/rnm_readers.h"
#include "browser/tmlparse/scr_header.h"
#include "browser/tmlparse/scr_logic_records.h"
#include "utils/common/byte_order.h"
#include "utils/tracelog/tracelog.h"

namespace zuk::rnm {

CLoader::~CLoader() {
  if (scr_fbuf) TRACE(RNM, "CLoader. Screen buffer is freed");
}

std::unique_ptr<CLoader> CLoader::ctor(const char* uri) {
  record_last_object(clss);
  auto self = rnm_alloc<CLoader>();
  if (!self) return nullptr;
  const get_rnm_res_cb& cb = rnm_glob->getres_cb;
  uint8_t* data = nullptr;
  int len = cb.uri2data != nullptr ? cb.uri2data(uri, &data) : RNM_ERR_RETRIEVE;
  if (len < 0) {
    data = nullptr;
    // The resource is fetched only when the first lookup fails, and the lookup is then repeated to
    // get the bytes.
    if (cb.retrieve == nullptr || cb.retrieve(uri) < 0 || cb.uri2data == nullptr ||
        (len = cb.uri2data(uri, &data)) < 0) {
      rnm_glob->err.rnm_errno = RNM_ERR_RETRIEVE;
      return nullptr;
    }
  }
  // The loader owns the bytes from here on and releases them with std::free, so the callback must
  // hand over memory from malloc.
  self->scr_fbuf.reset(data);
  self->scr_len = static_cast<std::size_t>(len);
  self->buf_start = self->p = data;
  self->buf_len = self->scr_len;
  TRACE(RNM, "CLoader: screen buffer allocated. size: %d", len);
  const auto header = scr_read_header(self->screen_image());
  if (!header) {
    rnm_glob->err.rnm_errno = RNM_ERR_LOADER;
    return nullptr;
  }
  uint16_t* o = self->offsets;
  *o++ = header->screen_props;
  *o++ = header->kind_props;
  *o++ = header->setvars;
  *o++ = header->strtemplates;
  *o++ = header->logrecs;
  *o++ = header->body;
  *o = header->length;
  // Sorting lets section_size take the next offset as a section's end; absent sections, stored as
  // 0, gather at the front.
  std::sort(std::begin(self->offsets), std::end(self->offsets));
  return self;
}

std::unique_ptr<CLoader> CLoader::ctor2() {
  record_last_object(clss);
  return rnm_alloc<CLoader>();
}

const uint8_t* CLoader::fail() {
  rnm_glob->err.rnm_errno = RNM_ERR_LOADER;
  return nullptr;
}

uint16_t CLoader::header16(std::size_t at) const {
  // Without a complete header each field reads as 0, so a loader made by ctor2 reports its
  // sections as absent.
  const auto image = screen_image();
  return image.size() >= SCR_HEADER_SIZE ? zuk::le::read16(image, at) : 0;
}

int CLoader::section_size(uint16_t offset) const {
  if (offset == 0) return 0;
  for (std::size_t i = 0; i + 1 < std::size(offsets); ++i) {
    // With sorted offsets 0, 0, 0, 20, 36, 90, 200 the section at 36 is 54 bytes long; the last
    // entry has no successor and yields 0.
    if (offsets[i] == offset) return offsets[i + 1] - offset;
  }
  return 0;
}

const uint8_t* CLoader::section(std::size_t field, int* len, int* offset) const {
  const uint16_t at = header16(field);
  *len = section_size(at);
  *offset = at;
  return at != 0 ? scr_fbuf.get() + at : nullptr;
}

const uint8_t* CLoader::get_setvars_block(int* len, int* offset) const {
  return section(SCR_HDR_SETVARS, len, offset);
}
const uint8_t* CLoader::get_strtemplates_block(int* len, int* offset) const {
  return section(SCR_HDR_STRTEMPLATES, len, offset);
}
const uint8_t* CLoader::get_logrecs_block(int* len, int* offset) const {
  return section(SCR_HDR_LOGRECS, len, offset);
}

int CLoader::get_cust_scr_props_len() const {
  return section_size(header16(SCR_HDR_KIND_PROPS));
}

int CLoader::get_screen_type() const {
  return screen_image().size() > SCR_HDR_TYPE ? static_cast<int8_t>(screen_image()[SCR_HDR_TYPE]) : -1;
}

int CLoader::get_next_sc(std::size_t blck_off_off, std::size_t pos, NextSc* next_sc) const {
  *next_sc = NextSc{};
  const std::size_t start = std::size_t{header16(blck_off_off)} + pos;
  ScrCursor c(screen_image(), start);
  auto view = scr_read_nextsc(c);
  if (!view) return rnm_reader_code(view.error());
  if (const int rc = nextsc_from_view(*view, next_sc); rc < 0) return rc;
  // Counted from the record's start, so adding the result to pos gives the place of the following
  // record.
  return static_cast<int>(c.pos() - start);
}

bool CLoader::push_end(std::size_t end) {
  try {
    stack.push_back(end);
    return true;
  } catch (const std::bad_alloc&) {
    rnm_glob->err.rnm_errno = RNM_ERR_MEMORY;
    return false;
  }
}

int CLoader::get_last_block_flag(const uint8_t* pnt) {
  if (stack.empty()) return 0;
  std::ptrdiff_t at = (pnt != nullptr ? pnt : p) - buf_start;
  // The tag is already consumed in this state, so the test steps back onto it: a tag at 40 in a
  // container ending at 41 is still inside, though the position is 41.
  if (state == LDR_ST_HR) --at;
  if (at < 0 || static_cast<std::size_t>(at) < stack.back()) return 0;
  // One call closes one container; when several end at the same offset, each needs its own call.
  stack.pop_back();
  return 1;
}

int CLoader::add_buffer(const uint8_t* buf, std::size_t size) {
  try {
    buf_stack.push_back({buf_start, buf_len, p, state});
  } catch (const std::bad_alloc&) {
    return rnm_glob->err.rnm_errno = RNM_ERR_MEMORY;
  }
  if (!push_end(size)) {
    // Undoes the saved context, so a failure leaves the loader reading the old buffer.
    buf_stack.pop_back();
    return RNM_ERR_MEMORY;
  }
  buf_start = p = buf;
  buf_len = buf == nullptr ? 0 : size;
  state = LDR_ST_BLOCK;
  return 0;
}

void CLoader::remove_buffer() {
  if (buf_stack.empty()) return;
  // Only the reading context comes back; the end that add_buffer pushed leaves the stack through
  // get_last_block_flag.
  const SavedContext& saved = buf_stack.back();
  buf_start = saved.buf_start;
  buf_len = saved.buf_len;
  p = saved.p;
  state = saved.state;
  buf_stack.pop_back();
}

void CLoader::move_to(std::size_t offset, ldr_state st) {
  p = buf_start + std::min(offset, buf_len);
  state = st;
}

ldr_obj_type CLoader::get_next_obj_type() {
  switch (state) {
    case LDR_ST_HEADER:
      return LDR_HEADER;
    case LDR_ST_SCR_PROPS:
      return LDR_SCREEN;
    case LDR_ST_SUBMIT_SCR_PROPS:
      return LDR_SUBMIT;
    case LDR_ST_TRANS_SCR_PROPS:
      return LDR_TRANS;
    case LDR_ST_FORM_SCR_PROPS:
      return LDR_TFORM;
    case LDR_ST_CALLFUNC_SCR_PROPS:
      return LDR_CALLFUNC;
    case LDR_ST_CALL_SCR_PROPS:
      return LDR_CALL;
    case LDR_ST_EMPTY:
      return LDR_EMPTY;
    case LDR_ST_LOG:
      return LDR_LOG;
    case LDR_ST_BADDATA:
      return LDR_BADDATA;
    case LDR_ST_EOF:
      return LDR_EOF;
    case LDR_ST_BLOCK: {
      ldr_state next = LDR_ST_EOF;
      const ldr_obj_type type = tag_type(&next);
      if (type == LDR_ERROR) {
        fail();
        return LDR_ERROR;
      }
      // Consumes the tag and switches to the record's own state, so the caller must fetch the
      // record with get_bin_data before asking for the next type.
      return get_bin_data() != nullptr ? type : LDR_ERROR;
    }
    default:
      fail();
      return LDR_ERROR;
  }
}

const uint8_t* CLoader::get_bin_data() {
  if (buf_start == nullptr) return fail();
  // Kept before the walk, because walk moves p past the record.
  const uint8_t* const at = p;
  if (walk() == nullptr) return nullptr;
  return at;
}

}  // namespace zuk::rnm
