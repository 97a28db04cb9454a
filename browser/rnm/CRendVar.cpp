/*
 * Turns a variable record into formatted text that follows the variable's value. ctor() parses the
 * format, name and formatter reference from the loader's bytes; position() and min_max_width()
 * later fetch the value through getvar_text() and pass it to the text code of the base class.
 * Failures are recorded in rnm_errno on the way out.
 */
#include "browser/rnm/CRendVar.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "browser/rnm/rnm_readers.h"

namespace zuk::rnm {

namespace {

int var_failed(int rc) {
  RNM_TRACE_FAIL();
  rnm_glob->err.rnm_errno = rc;
  return rc;
}

}  // namespace

std::unique_ptr<CRendVar> CRendVar::ctor(CPositioner* nposr, int8_t nanch_flag) {
  record_last_object(clss);
  CLoader* loader = rnm_glob->loader.get();
  const uint8_t* at = loader != nullptr ? loader->get_bin_data() : nullptr;
  if (at == nullptr) return nullptr;
  // The record runs from its data up to the loader's read position; a position before the data
  // gives an empty span instead of a wrapped size.
  const std::span<const uint8_t> rec(at, loader->p >= at ? static_cast<std::size_t>(loader->p - at) : 0);
  auto self = rnm_alloc<CRendVar>();
  if (!self) return nullptr;
  CTxtFormat local;
  local.color = {};
  const int used = local.load(rec);
  if (used < 0) {
    var_failed(used);
    return nullptr;
  }
  // The fields follow each other: a 10-byte format and the name "amt" put the terminator at 13 and
  // the reference at 14.
  const auto name_at = static_cast<std::size_t>(used);
  const auto nul = std::find(rec.begin() + used, rec.end(), uint8_t{0});
  if (nul == rec.end()) {
    var_failed(RNM_ERR_LOADER);
    return nullptr;
  }
  try {
    self->gv.name.assign(reinterpret_cast<const char*>(rec.data() + name_at),
                         static_cast<std::size_t>(nul - rec.begin()) - name_at);
  } catch (const std::bad_alloc&) {
    var_failed(RNM_ERR_MEMORY);
    return nullptr;
  }
  const std::size_t ref_at = static_cast<std::size_t>(nul - rec.begin()) + 1;
  if (const int rc = read_valref(rec, ref_at, &self->gv.format); rc < 0) {
    var_failed(rc);
    return nullptr;
  }
  self->anch_flag = nanch_flag;
  self->posr = nposr;
  self->format = local;
  if (const int rc = self->format.set_gc(); rc < 0) {
    var_failed(rc);
    return nullptr;
  }
  if (const int rc = self->make_box(); rc < 0) {
    var_failed(rc);
    return nullptr;
  }
  return self;
}

zuk::Result<std::string> CRendVar::getvar_text() const {
  const int size = VarlibGetvarSize(&gv, rnm_glob->scope, nullptr);
  if (size < 0) return zuk::Error{var_failed(RNM_ERR_VARLIB)};
  std::string text;
  try {
    // At least one byte is reserved, so an empty value still leaves room for the terminator that
    // strlen looks for below.
    text.resize(static_cast<std::size_t>(std::max(size, 1)));
  } catch (const std::bad_alloc&) {
    return zuk::Error{var_failed(RNM_ERR_MEMORY)};
  }
  const int got = VarlibGetvar(&gv, rnm_glob->scope, std::span<char>(text.data(), text.size()), nullptr);
  if (got < 0) return zuk::Error{var_failed(RNM_ERR_VARLIB)};
  text.resize(std::strlen(text.c_str()));
  return text;
}

int CRendVar::position(coord /*px*/, coord /*py*/, coord pwidth) {
  auto value = getvar_text();
  if (!value) return value.error();
  if (const int rc = format.set_gc(); rc < 0) return var_failed(rc);
  // The old units go only after the value and the graphics context are ready, so a failure before
  // this leaves the previous text in place.
  remove_text();
  if (const int rc = add_text(*value); rc < 0) return var_failed(rc);
  return CFormattedText::position(-1, -1, pwidth);
}

int CRendVar::min_max_width(::min_max_width& mmw) {
  const uint16_t w = format.width;
  // A width with its top two bits clear, such as 200, is answered by the base without reading the
  // variable; 0x4000 and above, 0xFFFF included, measure the current value.
  if (w != 0xFFFF && (w >> 14) == 0) return CFormattedText::min_max_width(mmw);
  auto value = getvar_text();
  if (!value) return value.error();
  if (const int rc = format.set_gc(); rc < 0) return var_failed(rc);
  return text_min_max_width(*value, mmw);
}

}  // namespace zuk::rnm
