/*
 * Caches bitmaps by path. A lookup returns the canvas already held or loads the file and keeps it,
 * so callers share one canvas they do not own. The state reset empties the cache, which frees the
 * canvases, so a pointer must not be used across a reset.
 */
#include "browser/rnm/rnm_bitmaps.h"

#include <map>
#include <memory>
#include <string>

#include "utils/common/module_state.h"
#include "utils/tracelog/tracelog.h"

namespace zuk::rnm {

namespace {

struct LoadedBitmap {
  HmiCanv canv{};
  LoadedBitmap() = default;
  LoadedBitmap(const LoadedBitmap&) = delete;
  LoadedBitmap& operator=(const LoadedBitmap&) = delete;
  ~LoadedBitmap() { HmiCanvFree(&canv); }
};

// By full name; a handful of files.
std::map<std::string, std::unique_ptr<LoadedBitmap>, std::less<>>& loaded_bitmaps() {
  static std::map<std::string, std::unique_ptr<LoadedBitmap>, std::less<>> bitmaps;
  return bitmaps;
}

const StateReset reset_fixed_bitmaps{"rnm_bitmaps", [] { loaded_bitmaps().clear(); }};

}  // namespace

Result<const HmiCanv*> fixed_bitmap(const char* path) {
  auto& bitmaps = loaded_bitmaps();
  if (const auto known = bitmaps.find(std::string_view(path)); known != bitmaps.end()) return &known->second->canv;
  auto bitmap = std::make_unique<LoadedBitmap>();
  // Nothing is stored yet, so a failed read leaves no entry behind.
  if (const int rc = HmiFile2Canv(&bitmap->canv, path); rc < 0) return Error{rc};
  // Page authors read where each bitmap came from here.
  TRACE(RNM, "Bitmap loaded from %s", path);
  // Taken before the move empties `bitmap`; the object stays where it is on the heap.
  const HmiCanv* canv = &bitmap->canv;
  bitmaps.emplace(path, std::move(bitmap));
  return canv;
}

}  // namespace zuk::rnm
