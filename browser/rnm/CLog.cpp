// A log view's construction: its record, and the log cut into pages.
#include "browser/rnm/CLog.h"

#include <new>

#include "browser/rnm/CLogPage.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "browser/rnm/rnm_readers.h"
#include "browser/tmlparse/scr_body.h"
#include "utils/logger/log_iter.h"

namespace zuk::rnm {

namespace {

// For calls that report failure only by returning null: the code they recorded is used, or
// RNM_ERR_LOG if no negative one is there.
int log_recorded() {
  const int rc = rnm_glob->err.rnm_errno;
  return rc < 0 ? rc : RNM_ERR_LOG;
}

int log_failed(int rc) {
  RNM_TRACE_FAIL();
  rnm_glob->err.rnm_errno = rc;
  return rc;
}

// Ends the view's own reading however its cutting ends.
class Reading {
 public:
  Reading() = default;
  Reading(const Reading&) = delete;
  Reading& operator=(const Reading&) = delete;
  ~Reading() {
    // Runs only after opened was called, so a reading that failed to start is not finalized.
    if (open_) log_parsing_finalize();
  }
  void opened() { open_ = true; }

 private:
  bool open_ = false;
};

}  // namespace

CLog::~CLog() {
  // The pages first: they belong to the block.
  clear();
}

std::unique_ptr<CLog> CLog::ctor(CPositioner* npar_posr, Color b_grnd) {
  record_last_object(clss);
  auto self = rnm_alloc<CLog>();
  if (!self) return nullptr;
  CLoader* loader = rnm_glob->loader.get();
  if (loader == nullptr) {
    log_failed(RNM_ERR_RUNTIME);
    return nullptr;
  }
  if (const int rc = self->read_record(*loader); rc < 0) {
    log_failed(rc);
    return nullptr;
  }
  self->par_posr = npar_posr;
  self->background = b_grnd;
  self->is_empty = 0;
  self->posr = CPositioner::ctor();
  if (!self->posr) return nullptr;
  const rnm_global& g = *rnm_glob;
  // The reading's parameters have to be in place before make_pages, because open_reading takes
  // them from the members.
  self->scope = g.scope;
  self->display_scr = g.scrtype != PRINT_SCREEN ? 1 : 0;
  self->offline_posts = g.offline_posts;
  if (const int rc = self->make_pages(b_grnd); rc < 0) {
    log_failed(rc);
    return nullptr;
  }
  return self;
}

int CLog::read_record(CLoader& loader) {
  // Moves the loader past the record, so construction continues with the next one even though the
  // fields are parsed again here.
  const uint8_t* at = loader.get_bin_data();
  if (at == nullptr) return log_recorded();
  // The loader stands after the record's tag.
  ScrCursor c(loader.image(), static_cast<std::size_t>(at - loader.buf_start) - 1);
  const auto view = scr_read_logview(c);
  if (!view) return rnm_reader_code(view.error());
  reverse = static_cast<int8_t>(view->order);
  try {
    // Copies the text, so the log view does not depend on the loader's buffer afterwards.
    name.assign(view->name);
    layout.assign(view->layout);
  } catch (const std::bad_alloc&) {
    return RNM_ERR_MEMORY;
  }
  return 0;
}

int CLog::open_reading() const {
  const int rc = init_log_parsing(scope, name.empty() ? nullptr : name.c_str(),
                                  layout.empty() ? nullptr : layout.c_str(), display_scr, reverse, offline_posts);
  // A positive result is a failure too, and each one is reported as the same log error.
  return rc != 0 ? RNM_ERR_LOG : 0;
}

// Cuts the log into pages in one reading, each page continuing where the previous one stopped. The
// guard ends the reading on every return, including the failures.
int CLog::make_pages(Color b_grnd) {
  Reading reading;
  if (const int rc = open_reading(); rc < 0) return rc;
  reading.opened();
  for (;;) {
    auto page = CLogPage::ctor(this, posr.get(), b_grnd);
    if (!page) return log_recorded();
    // An empty page is dropped and ends the cutting, so a log without entries leaves the view
    // without pages.
    if (page->is_empty() != 0) return 0;
    // Read before the move, which leaves page null. The last page is still added before the loop
    // ends.
    const bool last = page->is_last() != 0;
    if (const int rc = add_element(std::move(page)); rc < 0) return rc;
    if (last) return 0;
  }
}

}  // namespace zuk::rnm
