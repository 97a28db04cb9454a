// The hot-card list "hcb" of the active service (cfgm_hcl_record.h),
// searched by halves.
#include "browser/parsers/hot_card.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "browser/cfgm/cfgm.h"
#include "browser/cfgm/cfgm_files.h"
#include "browser/cfgm/cfgm_hcl_record.h"
#include "browser/cfgm/cfgm_object.h"
#include "browser/parsers/mag/mag_errors.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "utils/common/errors.h"
#include "utils/files/record_file.h"
#include "utils/files/rfile.h"
#include "utils/tracelog/tracelog.h"

namespace {

// The key is unpacked back into digits while the record stays in its stored form, as
// cfgm_hcl_compare takes one of each. Both pointers must cover HCL_RECORD_SIZE bytes. The search
// by halves relies on the file being sorted in this same order.
int compare_hcb(const void* key, const void* record, void*) {
  const std::span<const uint8_t, HCL_RECORD_SIZE> k(static_cast<const uint8_t*>(key), HCL_RECORD_SIZE);
  const std::span<const uint8_t, HCL_RECORD_SIZE> r(static_cast<const uint8_t*>(record), HCL_RECORD_SIZE);
  return cfgm_hcl_compare(cfgm_hcl_deserialize(k), r);
}

// Resets the list's configuration id and hands the code back. A missing or corrupted list comes
// through here; an internal error leaves the id alone.
int hcb_unusable(int code) {
  (void)cfgm_reset_id(&g_hcl_autoconfig);
  return code;
}

}  // namespace

int hcl_check_card(const char* pan) {
  const std::size_t len = pan == nullptr ? 0 : std::strlen(pan);
  if (len == 0 || len > HCL_PAN_SIZE) return HCL_ERR_PAN;
  // Right-aligned, "0" on the left.
  hcl_pan digits;
  // Padding gives PANs of different lengths one fixed width, so they compare digit by digit; a PAN
  // of full size gets no zeros.
  std::fill_n(digits.begin(), HCL_PAN_SIZE - len, '0');
  std::memcpy(digits.data() + (HCL_PAN_SIZE - len), pan, len);
  std::array<uint8_t, HCL_RECORD_SIZE> key{};
  cfgm_hcl_serialize(digits, key);

  char path[CFGM_PATH_SIZE];
  int rc = cfgm_file_name("hcb", nullptr, path, sizeof path);
  if (rc == 0) {
    const uint32_t fid = rfile_open_read(path);
    if (fid == 0) {
      // Only an absent path or file counts as missing. Other open failures become -3 and so share
      // the answer of a corrupted list.
      const int why = FileOpFileErrnoGet();
      if (why == FILEOP_ERR_PATH_NOT_FOUND || why == FILEOP_ERR_FILE_NOT_FOUND)
        return hcb_unusable(HCL_ERR_MISSING);
      rc = -3;
    } else {
      rc = file_record_bin_search_fd(fid, key.data(), HCL_RECORD_SIZE, nullptr, nullptr, compare_hcb);
      (void)FileOpFileClose(fid);
    }
  }
  if (rc == 0) return 0;
  if (rc == 1) return 1;
  if (rc == -3) return hcb_unusable(HCL_ERR_CORRUPTED);
  tracelog_cv_post(2, trace_module_list::HCL, "%s", cvbr_errlow(HCL_ERR_INTERNAL));
  return HCL_ERR_INTERNAL;
}
