/*
 * Compiles a screen into a vector bound in place of the parser state's own output buffer, and on
 * success completes its header and trims it. Every return, early or not, restores the caller's
 * buffer through the destructor of OutputBinding.
 */
#include "browser/tmlparse/scr_build.h"

#include <new>

#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_trace.h"
#include "browser/tmlparse/scr_out.h"

namespace {

// The output buffer of the parser state, put back when the build ends.
class OutputBinding {
 public:
  explicit OutputBinding(tml_parser_state* ps)
      : ps_(ps), start_(ps->buf_start), pos_(ps->buf), limit_(ps->buf_limit) {}
  ~OutputBinding() {
    ps_->buf_start = start_;
    ps_->buf = pos_;
    ps_->buf_limit = limit_;
  }
  OutputBinding(const OutputBinding&) = delete;
  OutputBinding& operator=(const OutputBinding&) = delete;

  void bind(std::vector<uint8_t>& out) {
    ps_->buf_start = out.data();
    ps_->buf = out.data();
    ps_->buf_limit = out.data() + out.size();
  }

 private:
  tml_parser_state* ps_;
  uint8_t* start_;
  uint8_t* pos_;
  uint8_t* limit_;
};

}  // namespace

zuk::Result<std::vector<uint8_t>> scr_build_image(tml_parser_state* ps, const scr_compile_fn& compile) {
  OutputBinding binding(ps);
  uint8_t* const screen_start = ps->p;
  const uint8_t code_page = parse_get_codepage();

  for (std::size_t size = SCR_FIRST_BUFFER;; size *= 2) {
    std::vector<uint8_t> image;
    try {
      image.resize(size);
    } catch (const std::bad_alloc&) {
      return zuk::Error{BXML_FAIL(BXML_ERR_RUNTIME)};
    }
    binding.bind(image);
    int rc = scr_header_start(ps);
    if (rc == 0) rc = compile(ps);
    // On the last size this test is false and the same code falls through to the error return, so
    // there are at most two passes.
    if (rc == BXML_ERR_SCREEN_TOO_BIG && size < SCR_LAST_BUFFER) {
      ps->p = screen_start;
      parse_set_codepage(code_page);
      continue;
    }
    if (rc < 0) return zuk::Error{rc};
    if (rc >= MAX_VALUE_SCREEN) return zuk::Error{BXML_FAIL(BXML_ERR_RUNTIME)};
    scr_header_finish(ps, static_cast<ScrType>(rc));
    // The header is completed first, while ps still points into the full vector; the write offset
    // then becomes the length, and shrinking does not move the bytes.
    image.resize(scr_offset(ps));
    return image;
  }
}
