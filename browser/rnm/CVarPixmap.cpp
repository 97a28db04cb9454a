/*
 * Serves the bytes of an opaque variable as a picture. The factory strips the scheme and stores
 * the bare name as the pixmap's address, which get_image later uses to look the variable up in the
 * current scope. Each call reads the variable anew and sets img_size to match the bytes it
 * returns.
 */
#include "browser/rnm/CVarPixmap.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "varlib/varlib.h"

namespace zuk::rnm {

namespace {

// "tmlvar://"
constexpr std::size_t kSchemeLength = 9;

const uint8_t* var_pixmap_failed(int rc) {
  RNM_TRACE_FAIL();
  rnm_glob->err.rnm_errno = rc;
  return nullptr;
}

}  // namespace

std::unique_ptr<CVarPixmap> CVarPixmap::ctor(const char* uri, HmiCanv* canv) {
  record_last_object(clss);
  auto self = rnm_alloc<CVarPixmap>();
  if (!self) return nullptr;
  const std::string_view address = uri != nullptr ? uri : "";
  const std::string_view name = address.size() > kSchemeLength ? address.substr(kSchemeLength) : "";
  if (self->set_params(std::string(name).c_str(), canv) < 0) return nullptr;
  return self;
}

int CVarPixmap::is_cached(int /*validate*/) { return 1; }

const uint8_t* CVarPixmap::get_image(ImageBuffer& buf) {
  buf.reset();
  tml_scope* const scope = rnm_glob->scope;
  const char* const name = get_uri();
  // The type comes first, because the value read below is cast to tml_opaque without another
  // check.
  const tml_variable_type type = VarlibGetType(scope, name);
  if (type == TML_VAR_ERROR) return var_pixmap_failed(RNM_ERR_VARLIB);
  if (type != TML_VAR_OPAQUE) return var_pixmap_failed(RNM_ERR_IMAGE_VAR_TYPE);
  const auto value = VarlibRead(scope, name);
  if (!value) return var_pixmap_failed(RNM_ERR_VARLIB);
  const auto* opaque = static_cast<const tml_opaque*>(*value);
  // A null value and one of length 0 both fall through to the header copy.
  if (opaque != nullptr && opaque->length > 0) {
    img_size = opaque->length;
    return opaque->bytes;
  }
  buf.reset(static_cast<uint8_t*>(std::malloc(empty_header.size())));
  if (!buf) return var_pixmap_failed(RNM_ERR_MEMORY);
  std::memcpy(buf.get(), empty_header.data(), empty_header.size());
  img_size = static_cast<uint32_t>(empty_header.size());
  return buf.get();
}

}  // namespace zuk::rnm
