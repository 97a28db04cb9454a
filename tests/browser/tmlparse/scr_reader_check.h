// Runs the screen-image readers over any bytes and checks what they hand
// back, for the tests over damaged images and the fuzz entry point alike:
// each reader reads its record or refuses it with one of its own codes, its
// cursor stays inside the image and moves on when it reads, the loader's
// hand-off agrees with the readers, and every text or byte run returned lies
// inside the image (texts followed by their 0 byte, as they are passed on as
// C strings). Reads past the end are left to the sanitizers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "browser/tmlparse/scr_body.h"
#include "browser/tmlparse/scr_header.h"
#include "browser/tmlparse/scr_logic_records.h"
#include "browser/tmlparse/scr_table.h"

// Keeps the first fault found by sections() and records_at(), which can be called in any order and
// repeatedly; fault() then gives the outcome. A reader's refusal is a normal result here, so
// damaged bytes alone leave fault() empty.
class ScrReaderCheck {
 public:
  // Keeps a span and copies nothing: the bytes must outlive the check, and inside() relies on the
  // readers returning pointers into this same memory.
  explicit ScrReaderCheck(std::span<const uint8_t> image) : image_(image) {}

  // The first fault found, empty while there is none.
  const std::string& fault() const { return fault_; }

  // The header, every section reader and the loader's hand-off.
  void sections() {
    const auto header = scr_read_header(image_);
    if (!refused("header", header)) {
      // For a section start of 0 the order check is skipped, as 0 does not count as an offset
      // there. In a 100-byte image a start of 40 goes with an end of 40, an empty section, but an
      // end of 39 is a fault.
      for (std::size_t field : scr_header_bounds) {
        if (field == SCR_HDR_LENGTH) continue;
        const std::size_t end = scr_section_end(image_, field);
        const uint16_t start = zuk::le::read16(image_, field);
        if (end > image_.size() || (start != 0 && end < start)) fail("section end", "outside the image");
      }
    }
    // 0 when the header was read; the checks below take another value as the code of its refusal.
    const int header_code = header.error();
    // Ties a section reader to the header: once the header is refused, the reader must refuse with
    // the same code. After SCR_ERR_BAD_IMAGE from the header, SCR_ERR_BAD_OPERATION from the
    // reader is a fault, while under a good header either code is accepted. Returns true when the
    // result holds a value, so callers may dereference it.
    const auto expect = [&](const char* reader, const auto& result) {
      if (refused(reader, result)) {
        if (header_code != 0 && result.error() != header_code) fail(reader, "hides the header's code");
        return false;
      }
      // The result holds a value here, so true is returned even after this fault and the caller
      // still checks its views.
      if (header_code != 0) fail(reader, "reads an image whose header is refused");
      return true;
    };

    const auto settings = scr_read_settings(image_);
    if (expect("settings", settings)) {
      for (const scr_setting_view& s : *settings) {
        view(s.bop);
        text(s.target);
        for (const scr_setvar_view& n : s.nested) {
          view(n.bop);
          text(n.target);
        }
      }
    }
    // Stands outside the branch above, so that a refusal by the reader is compared with the loader
    // as well.
    same_code("setvar records", settings, scr_load_setvars(image_));

    const auto templates = scr_read_strtemplates(image_);
    if (expect("string templates", templates)) {
      for (const scr_strtemplate_view& t : *templates) {
        text(t.target);
        text(t.text);
        for (const scr_getvar_view& g : t.getvars) view(g);
      }
    }
    same_code("template records", templates, scr_load_strtemplates(image_));

    if (const auto logrecs = scr_read_logrecs(image_); expect("log records", logrecs)) {
      for (const scr_logrec_view& r : *logrecs) text(r.name);
    }
    if (const auto props = scr_read_screen_props(image_); expect("screen properties", props)) {
      for (const scr_valref_view* v : {&props->menu, &props->cancel, &props->beep, &props->timeout}) view(*v);
      view(props->next);
      view(props->error);
      text(props->background.address);
    }
    if (const auto form = scr_read_form(image_); expect("form", form)) {
      // An offset right after the last byte passes: this tests the range alone, not whether a
      // record can be read there.
      if (form->baddata && *form->baddata > image_.size()) fail("form", "bad data outside the image");
      for (const scr_card_view& card : form->cards) {
        text(card.parser);
        text(card.params);
      }
      if (form->pinentry) {
        text(form->pinentry->prompt);
        if (form->pinentry->end > image_.size()) fail("form", "PIN entry ends outside the image");
      }
    }
    (void)expect("call_func", scr_read_callfunc(image_));
    if (const auto submit = scr_read_submit(image_); expect("submit", submit)) {
      view(submit->tgt);
      view(submit->desc);
      view(submit->econn);
      for (const scr_getvar_view& g : submit->postvars) view(g);
      text(submit->log_name);
    }
    if (const auto trans = scr_read_trans(image_); expect("trans", trans)) {
      view(trans->type);
      view(trans->tgt);
      view(trans->econn);
      for (const scr_getvar_view& g : trans->postvars) view(g);
    }
    if (const auto call = scr_read_call(image_); expect("call", call)) {
      view(call->id);
      view(call->password);
      for (const scr_call_arg_view& a : call->args) {
        text(a.id);
        view(a.value);
      }
      for (const scr_call_retval_view& r : call->retvals) {
        text(r.id);
        text(r.variable);
      }
    }
  }

  // Every record reader with its cursor at `pos`.
  void records_at(std::size_t pos) {
    // Each reader gets a fresh cursor from at(), so none depends on how far the one before it
    // came. The position need not be the start of a record: a reader that meets something else
    // there may refuse without causing a fault.
    at(pos, "block", scr_read_block, [&](const scr_block_view& v) { text(v.background.address); });
    at(pos, "image", scr_read_image, [&](const scr_image_view& v) {
      view(v.src);
      view(v.alt);
    });
    at(pos, "text", scr_read_text, [&](const scr_text_view& v) { text(v.text); });
    at(pos, "anchor", scr_read_anchor, [&](const scr_anchor_view& v) { view(v.href); });
    at(pos, "variable", scr_read_variable, [&](const scr_variable_view& v) {
      text(v.name);
      view(v.value_format);
    });
    at(pos, "bad data", scr_read_baddata, [&](const scr_baddata_view& v) {
      view(v.next);
      view(v.timeout);
    });
    at(pos, "input", scr_read_input, [&](const scr_input_view& v) {
      text(v.name);
      text(v.formatter);
      for (const scr_valref_view& value : v.values) view(value);
      text(v.alt);
    });
    at(pos, "rule", scr_read_hr, [](const scr_hr_view&) {});
    at(pos, "button", scr_read_button, [&](const scr_button_view& v) { text(v.caption); });
    at(pos, "log view", scr_read_logview, [&](const scr_logview_view& v) {
      text(v.name);
      text(v.layout);
    });
    at(pos, "list", scr_read_list, [&](const scr_list_view& v) {
      text(v.name);
      text(v.formatter);
      view(v.value);
    });
    at(pos, "PIN input", scr_read_pininput, [](const scr_pininput_view&) {});
    at(pos, "table", scr_read_table, [&](const scr_table_view& v) { text(v.background.address); });
    at(pos, "table row", scr_read_table_row, [](const scr_table_row_view&) {});
    at(pos, "table cell", scr_read_table_cell, [&](const scr_table_cell_view& v) { text(v.backgrnd.address); });
    at(pos, "value reference", scr_read_valref, [&](const scr_valref_view& v) { view(v); });
    at(pos, "binary operation", scr_read_binop, [&](const scr_binop_view& v) { view(v); });
    at(pos, "next screen", scr_read_nextsc, [&](const scr_nextsc_view& v) { view(v); });
  }

 private:
  // Later faults are dropped, so the message names the earliest one in checking order.
  void fail(std::string_view reader, std::string_view what) {
    if (fault_.empty()) fault_ = std::string(reader) + ": " + std::string(what);
  }

  // True when the reader refused; a refusal must carry one of the readers' codes.
  template <typename T>
  bool refused(const char* reader, const zuk::Result<T>& result) {
    if (result.ok()) return false;
    // An unknown code is noted as a fault but still counts as a refusal, so the caller does not
    // dereference a result without a value.
    if (result.error() != SCR_ERR_BAD_IMAGE && result.error() != SCR_ERR_BAD_OPERATION)
      fail(reader, "refuses with code " + std::to_string(result.error()));
    return true;
  }

  template <typename A, typename B>
  void same_code(const char* what, const zuk::Result<A>& read, const zuk::Result<B>& loaded) {
    // Compares the codes alone, not the records that were read and loaded.
    if (read.error() != loaded.error()) fail(what, "disagree with the reader");
  }

  template <typename Reader, typename Check>
  void at(std::size_t pos, const char* reader, Reader read, Check check) {
    ScrCursor c(image_, pos);
    const auto result = read(c);
    // Tested before the refusal, so a reader that gives up must also leave its cursor inside the
    // image; the position right after the last byte is allowed.
    if (c.pos() > image_.size()) fail(reader, "cursor past the end");
    if (refused(reader, result)) return;
    // Asked of successful reads alone, as a refusing reader may leave the cursor where it was. A
    // read without progress would keep a loop over records from ending.
    if (!c.ok() || c.pos() <= pos) fail(reader, "reads without moving on");
    check(*result);
  }

  bool inside(const void* data, std::size_t size) const {
    const auto* p = static_cast<const uint8_t*>(data);
    const uint8_t* begin = image_.data();
    // Compares the size with the bytes left after p instead of adding it to p, which a huge size
    // could carry past the address range. In a 100-byte image, 3 bytes from offset 97 fit and 3
    // from offset 98 do not.
    return p >= begin && p <= begin + image_.size() && size <= static_cast<std::size_t>(begin + image_.size() - p);
  }

  void text(std::string_view t) {
    if (t.data() == nullptr) return;  // a field the record does not have
    // The size includes the 0 byte, so an empty text still needs one byte. inside() has to come
    // first: when it fails, the 0 byte is not read at all.
    if (!inside(t.data(), t.size() + 1) || t.data()[t.size()] != 0) fail("text", "outside the image");
  }

  // Both fields are checked whatever the type, as one without data is skipped. Opaque bytes carry
  // their length and need no 0 byte after them.
  void view(const scr_valref_view& v) {
    text(v.text);
    if (v.bytes.data() != nullptr && !inside(v.bytes.data(), v.bytes.size())) fail("opaque", "outside the image");
  }
  void view(const scr_binop_view& v) {
    view(v.lo);
    view(v.ro);
    text(v.formatter);
  }
  void view(const scr_getvar_view& v) {
    text(v.name);
    view(v.format);
  }
  void view(const scr_nextsc_view& v) {
    view(v.uri);
    for (const scr_variant_view& variant : v.variants) {
      view(variant.bop);
      view(variant.uri);
      view(variant.timeout);
    }
    // The conversion is run for its refusal code: refusing with one of the readers' codes is no
    // fault, and the converted records are dropped.
    if (const auto records = scr_variant_records(v.variants); !records.ok()) refused("variant records", records);
  }

  std::span<const uint8_t> image_;
  std::string fault_;
};
