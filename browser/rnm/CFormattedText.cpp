// Formatted text: construction and cutting text into units.
#include "browser/rnm/CFormattedText.h"

#include <algorithm>
#include <new>
#include <string>

#include "browser/rnm/CTxtUnit.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"

namespace zuk::rnm {

namespace {

// Text is cut in pieces of at most this many bytes.
constexpr std::size_t kTextPiece = 1024;

int text_failed(int rc) {
  RNM_TRACE_FAIL();
  rnm_glob->err.rnm_errno = rc;
  return rc;
}

}  // namespace

// remove_text() picks its list by looking at block, so once the box is gone it clears units.
CFormattedText::~CFormattedText() {
  block.reset();
  remove_text();
}

int CFormattedText::make_box() {
  // One given dimension is enough for a box; 0xFFFF in both means none.
  if (format.width == 0xFFFF && format.height == 0xFFFF) return 0;
  block = CBlock::ctor2(format.width, format.height, format.color.backgrnd, posr, 1);
  return block ? 0 : rnm_glob->err.rnm_errno;
}

std::unique_ptr<CFormattedText> CFormattedText::ctor(CPositioner* nposr, int load_flag, int8_t nanch_flag) {
  record_last_object(clss);
  auto self = rnm_alloc<CFormattedText>();
  if (!self) return nullptr;
  self->anch_flag = nanch_flag;
  self->posr = nposr;
  if (load_flag == 0) return self;
  CLoader* loader = rnm_glob->loader.get();
  const uint8_t* at = loader != nullptr ? loader->get_bin_data() : nullptr;
  if (at == nullptr) return nullptr;
  const std::span<const uint8_t> rec(at, loader->p >= at ? static_cast<std::size_t>(loader->p - at) : 0);
  const int used = self->format.load(rec);
  if (used < 0) {
    text_failed(used);
    return nullptr;
  }
  // format.load() returns how many bytes it used, and the text follows directly. It ends at the
  // first zero byte, or at the end of the record if there is none.
  const std::span<const uint8_t> rest = rec.subspan(static_cast<std::size_t>(used));
  const auto nul = std::find(rest.begin(), rest.end(), uint8_t{0});
  const std::string_view text(reinterpret_cast<const char*>(rest.data()),
                              static_cast<std::size_t>(nul - rest.begin()));
  // The box has to exist before text is added, since add_text_unit() puts units into it when there
  // is one.
  if (const int rc = self->make_box(); rc < 0) {
    text_failed(rc);
    return nullptr;
  }
  if (const int rc = self->format.set_gc(); rc < 0) {
    text_failed(rc);
    return nullptr;
  }
  // Each piece is cut on its own.
  std::size_t from = 0;
  // The body runs once even for an empty text, which thus gets one empty unit. A text of 2500
  // bytes is cut into 1024, 1024 and 452, and a word across such a cut becomes two units.
  do {
    const std::string_view piece = text.substr(from, kTextPiece);
    if (const int rc = self->add_text(piece); rc < 0) {
      text_failed(rc);
      return nullptr;
    }
    from += piece.size();
  } while (from < text.size());
  return self;
}

std::unique_ptr<CFormattedText> CFormattedText::ctor2(CPositioner* nposr, int8_t nanch_flag,
                                                      const CTxtFormat& nformat) {
  record_last_object(clss);
  auto self = rnm_alloc<CFormattedText>();
  if (!self) return nullptr;
  self->anch_flag = nanch_flag;
  self->posr = nposr;
  self->format = nformat;
  if (const int rc = self->format.set_gc(); rc < 0) {
    text_failed(rc);
    return nullptr;
  }
  if (const int rc = self->make_box(); rc < 0) {
    text_failed(rc);
    return nullptr;
  }
  return self;
}

// Blanks stay with the word before them: "  ab  cd\n" gives the units "  ", "ab  " and "cd", the
// last with a break.
int CFormattedText::add_text(std::string_view text) {
  if (text.empty()) return add_text_unit({}, 0);
  // 0: only spaces so far; 1: in a word or after a line feed; 2: in the
  // spaces after a word.
  int state = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      // The line feed itself is not kept but becomes the break flag. "a\n\nb" gives "a", an empty
      // unit and "b", the first two with a break.
      if (const int rc = add_text_unit(text.substr(start, i - start), 1); rc < 0) return rc;
      start = i + 1;
      state = 1;
    } else if (c == ' ') {
      if (state == 1) state = 2;
    } else if (state == 2 || (state == 0 && i > start)) {
      // Blanks before the first word are a unit of their own, so that a
      // line can break after them rather than start with them.
      if (const int rc = add_text_unit(text.substr(start, i - start), 0); rc < 0) return rc;
      start = i;
      state = 1;
    } else {
      state = 1;
    }
  }
  // The rest after the last cut; a text that ends in a line feed has none and adds no unit.
  if (start < text.size()) return add_text_unit(text.substr(start), 0);
  return 0;
}

int CFormattedText::add_text_unit(std::string_view text, uint8_t br) {
  // Units in a box flow on the box's own lines, others on the paragraph's.
  CPositioner* line = block ? block->posr.get() : posr;
  auto unit = CTxtUnit::ctor(text, nullptr, static_cast<uint16_t>(format.x_height_px), format.valign, line);
  // Falls back to the memory code when no negative code was recorded, so that the caller does not
  // take the failure for success.
  if (!unit) return rnm_glob->err.rnm_errno < 0 ? rnm_glob->err.rnm_errno : RNM_ERR_MEMORY;
  unit->set_br(br);
  if (text.empty() && br != 0) unit->set_baseline(static_cast<uint16_t>(unit->height));
  // Tells the unit which list it lies in, the box's or this text's own; the address must stay
  // valid as long as the unit does.
  unit->owner = &unit_list();
  if (block) return block->add_element(std::move(unit));
  try {
    units.push_back(std::move(unit));
  } catch (const std::bad_alloc&) {
    return RNM_ERR_MEMORY;
  }
  return 0;
}

void CFormattedText::remove_text() {
  // Only the contents go; the box stays, and later text goes into it again.
  if (block) {
    block->clear();
    return;
  }
  units.clear();
}

void CFormattedText::pin_to_line() {
  for (auto& u : unit_list()) static_cast<CTxtUnit&>(*u).set_pinned();
}

}  // namespace zuk::rnm
