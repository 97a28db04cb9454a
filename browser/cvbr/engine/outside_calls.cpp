/*
 * Routes calls through a table of function pointers that can be swapped. outside_set keeps the
 * pointer, not a copy, so an installed table must outlive its use.
 */
#include "browser/cvbr/engine/outside_calls.h"

#include "browser/parsers/plugin_status.h"
#include "peripherals/peripheral/peripheral.h"
#include "peripherals/peripheral/sys_keys.h"
#include "platforms/terminal/crypto/crypto.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "platforms/terminal/inter_app/inter_app.h"
#include "platforms/terminal/pinentry/pinentry.h"
#include "utils/common/module_state.h"
#include "utils/cvmsg/iomsg311.h"

namespace {

// Filled by position, in the order of the struct's fields. Several share the type int(int), so
// swapping two of those would still compile.
constexpr outside_calls kRealOutside{HmiGraphicSetColorDepth, peripheral_close, peripheral_init, AppSendReceive,
                                     PinEntry, SetPluginStatus, handle_sys_key, CryptoRnd, iomsg_create_inp_header};

const outside_calls* g_outside = &kRealOutside;

const zuk::StateReset reset_outside_calls{"outside_calls", [] { g_outside = &kRealOutside; }};

}  // namespace

const outside_calls& outside() {
  return *g_outside;
}

const outside_calls* outside_set(const outside_calls* calls) {
  const outside_calls* prev = g_outside == &kRealOutside ? nullptr : g_outside;
  g_outside = calls != nullptr ? calls : &kRealOutside;
  return prev;
}
