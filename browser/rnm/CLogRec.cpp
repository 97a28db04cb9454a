/*
 * Turns the log reader's next rendering into a block, or only into its size when a page is being
 * measured. log_parse() hands over an image and tells whether more follow; a build pushes that
 * image onto the loader, makes one content block from it and takes it off again. Building
 * therefore needs a loader in rnm_glob, while measuring does not.
 */
#include "browser/rnm/CLogRec.h"

#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "utils/logger/log_iter.h"

namespace zuk::rnm {

namespace {

int rec_failed() {
  RNM_TRACE_FAIL();
  rnm_glob->err.rnm_errno = RNM_ERR_LOG;
  return RNM_ERR_LOG;
}

// Takes the pushed image off the loader however the building ends.
class PushedImage {
 public:
  // `depth`: the loader's open containers before the image was pushed.
  PushedImage(CLoader& loader, std::size_t depth) : loader_(loader), depth_(depth) {}
  PushedImage(const PushedImage&) = delete;
  PushedImage& operator=(const PushedImage&) = delete;
  ~PushedImage() {
    // Ends a failing build left open go with the image.
    if (loader_.stack.size() > depth_) loader_.stack.resize(depth_);
    loader_.remove_buffer();
  }

 private:
  CLoader& loader_;
  std::size_t depth_;
};

}  // namespace

std::unique_ptr<CLogRec> CLogRec::ctor(CPositioner* npar_posr, Color b_grnd, int virt) {
  record_last_object(clss);
  auto self = rnm_alloc<CLogRec>();
  if (!self) return nullptr;
  self->par_posr = npar_posr;
  self->background = b_grnd;
  self->CBlock::is_empty = 0;
  uint8_t* image = nullptr;
  int size = 0;
  const int more = log_parse(&image, &size);
  if (more < 0 || size < 0 || size > 0x7FFF) {
    rec_failed();
    return nullptr;
  }
  self->last_rec = more != 1 ? 1 : 0;
  self->bin_size = size;
  // A size of 0 is no failure: the record comes back without content and is_empty() gives 1.
  if (size == 0 || virt != 0) return self;
  if (self->build(image, static_cast<std::size_t>(size)) < 0) return nullptr;
  return self;
}

int CLogRec::build(const uint8_t* image, std::size_t size) {
  posr = CPositioner::ctor();
  if (!posr) return rec_failed();
  CLoader* loader = rnm_glob->loader.get();
  if (loader == nullptr) return rec_failed();
  // Taken before the push, so that PushedImage cuts the stack back to the caller's own containers.
  const std::size_t depth = loader->stack.size();
  if (loader->add_buffer(image, size) < 0) return rec_failed();
  // Made only after add_buffer() has succeeded, since its destructor removes a buffer.
  PushedImage pushed(*loader, depth);
  const ldr_obj_type type = loader->get_next_obj_type();
  if (type == LDR_ERROR) return rec_failed();
  auto content = CBlock::ctor(posr.get(), static_cast<ldr_obj_type>(type & 0x7F), alignAuto, background);
  if (!content) return rec_failed();
  if (add_element(std::move(content)) < 0) return rec_failed();
  return 0;
}

}  // namespace zuk::rnm
