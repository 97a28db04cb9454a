/*
 * Builds a replacement screen from the loader's current record and puts it on a window it does not
 * own. build() reads the attempt count, the next target and the timeout, then has the inherited
 * ctor2 build the content while SavedCounters keeps the enclosing screen's counts. set_params()
 * supplies the window afterwards, and the destructor lets go of it without freeing it.
 */
#include "browser/rnm/CBaddata.h"

#include <new>

#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "browser/rnm/rnm_readers.h"
#include "browser/tmlparse/scr_body.h"
#include "browser/tmlparse/scr_logic_records.h"
#include "platforms/terminal/hmiopt/hmi_canvas.h"

namespace zuk::rnm {

namespace {

int baddata_failed(int rc) {
  RNM_TRACE_FAIL();
  rnm_glob->err.rnm_errno = rc;
  return rc;
}

// The enclosing screen's counts and table flag, put back once the bad-data
// content is built: its inputs, anchors and submits are not the screen's.
class SavedCounters {
 public:
  SavedCounters() : g_(*rnm_glob) {
    inputs_ = g_.num_of_inputs;
    anchors_ = g_.num_of_anchors;
    checkradio_ = g_.num_of_checkradio;
    submits_ = g_.num_of_submits;
    pin_inputs_ = g_.num_of_pin_inputs;
    inside_table_ = g_.inside_table;
    // Only the table flag is cleared; the counts run on from the enclosing screen's values until
    // the destructor puts them back.
    g_.inside_table = 0;
  }
  SavedCounters(const SavedCounters&) = delete;
  SavedCounters& operator=(const SavedCounters&) = delete;
  ~SavedCounters() {
    g_.num_of_inputs = inputs_;
    g_.num_of_anchors = anchors_;
    g_.num_of_checkradio = checkradio_;
    g_.num_of_submits = submits_;
    g_.num_of_pin_inputs = pin_inputs_;
    g_.inside_table = inside_table_;
  }

 private:
  rnm_global& g_;
  int inputs_;
  int anchors_;
  int checkradio_;
  int submits_;
  int pin_inputs_;
  int8_t inside_table_;
};

}  // namespace

CBaddata::~CBaddata() {
  // Cleared before the base class's destructor runs, so the borrowed window is out of its reach.
  targ = nullptr;
  VarlibValrefFree(&next);
}

std::unique_ptr<CBaddata> CBaddata::ctor() {
  return screen_make<CBaddata>([](CBaddata& self) { return self.build(); });
}

int CBaddata::build() {
  CLoader* loader = rnm_glob->loader.get();
  if (loader == nullptr) return baddata_failed(RNM_ERR_RUNTIME);
  const uint8_t* at = loader->get_bin_data();
  if (at == nullptr) {
    const int rc = rnm_glob->err.rnm_errno;
    return baddata_failed(rc < 0 ? rc : RNM_ERR_LOADER);
  }
  ScrCursor c(loader->image(), static_cast<std::size_t>(at - loader->buf_start));
  const auto view = scr_read_baddata(c);
  if (!view) return baddata_failed(rnm_reader_code(view.error()));
  // Kept as a signed byte, so 0xFF becomes -1.
  max_attempts = static_cast<int8_t>(view->max);
  auto next_ref = scr_valref_record(view->next);
  auto timeout_ref = scr_valref_record(view->timeout);
  if (!next_ref) return baddata_failed(rnm_reader_code(next_ref.error()));
  if (!timeout_ref) return baddata_failed(rnm_reader_code(timeout_ref.error()));
  // Moved only after both references were read, so a failure above leaves next unchanged.
  VarlibValrefMove(&next, &*next_ref);
  // Has to live until ctor2 returns; its destructor then restores the counts on failure as well.
  SavedCounters saved;
  return ctor2(&*timeout_ref, 1);
}

int CBaddata::set_params(CTargetCanvas* t) {
  targ = t;
  // A window that draws directly gets no canvas, and one already set up is kept.
  if (targ != nullptr && targ->direct_draw == 0 && HmiCanvInitiated(&targ->target) == 0) {
    if (const int rc = targ->canvas_init(); rc < 0) return baddata_failed(rc);
  }
  return 0;
}

}  // namespace zuk::rnm
