// Variants: the target addresses of a next-screen record, chosen by a
// condition, by a key or after a time-out.
#include <algorithm>
#include <cstring>
#include <new>

#include "varlib/logic/compiled_logic.h"
#include "varlib/logic/logic_condition.h"
#include "varlib/varlib.h"

namespace {

int put_empty(std::span<char> out) {
  if (!out.empty()) out[0] = '\0';
  return 0;
}

int process(const tml_variant* variant, tml_scope* scope, std::span<char> out) {
  if (variant->key != VARIANT_NO_KEY || VarlibIsValrefSpecified(&variant->timeout)) return put_empty(out);
  const int holds = varlib_run_condition(variant->bop, scope);
  if (holds < 0) return holds;
  if (holds == 0) return put_empty(out);
  auto uri = VarlibValref(&variant->uri, scope);
  if (!uri) return uri.error();
  if (out.empty()) return 0;
  const std::size_t n = std::min(uri->size(), out.size() - 1);
  std::memcpy(out.data(), uri->c_str(), n);
  out[n] = '\0';
  return static_cast<int>(n);
}

}  // namespace

int VarlibProcessVariant(const tml_variant* variant, tml_scope* scope, std::span<char> out) {
  if (scope == nullptr) return VarlibErr(VARLIB_ERR_SCOPE);
  try {
    const int rc = process(variant, scope, out);
    return rc < 0 ? VarlibErr(rc) : rc;
  } catch (const std::bad_alloc&) {
    return VarlibErr(VARLIB_ERR_MEMORY);
  }
}

const valref* VarlibVariantByKey(std::span<const tml_variant> list, int key_code) {
  if (key_code == VARIANT_NO_KEY) return nullptr;
  for (const tml_variant& variant : list) {
    if (variant.key == key_code || variant.key == VARIANT_ANY_KEY) return &variant.uri;
  }
  return nullptr;
}

zuk::Result<int32_t> VarlibVariantTimeout(std::span<const tml_variant> list, tml_scope* scope,
                                          const valref** uri) {
  *uri = nullptr;
  for (const tml_variant& variant : list) {
    if (!VarlibIsValrefSpecified(&variant.timeout)) continue;
    auto seconds = VarlibValrefInt(&variant.timeout, scope);
    if (!seconds) return seconds;
    *uri = &variant.uri;
    return seconds;
  }
  return 0;
}
