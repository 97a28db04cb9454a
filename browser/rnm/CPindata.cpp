/*
 * Builds a screen from PIN content and accepts it only with one PIN input and no other inputs,
 * check or radio fields, submits or anchors. The counts in rnm_glob are checked after ctor2() has
 * run.
 */
#include "browser/rnm/CPindata.h"

#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "browser/rnm/rnm_plugin.h"
#include "utils/common/common_globals.h"
#include "varlib/varlib.h"

// The default answers 0, and with it send_graphics_data() sends nothing yet reports success.
zuk::Entry<int(const char* name)> plugin_started_entry{"IsPluginStarted", [](const char*) { return 0; }};

namespace zuk::rnm {

namespace {

// A code with no text of its own: traced as "Unknown error: -32944".
constexpr int kAddonNameUnreadable = -32944;

int pindata_failed(int rc) {
  RNM_TRACE_FAIL();
  rnm_glob->err.rnm_errno = rc;
  return rc;
}

}  // namespace

std::unique_ptr<CPindata> CPindata::ctor() {
  return screen_make<CPindata>([](CPindata& self) { return self.build(); });
}

int CPindata::build() {
  CLoader* loader = rnm_glob->loader.get();
  if (loader == nullptr) return pindata_failed(RNM_ERR_RUNTIME);
  if (loader->get_bin_data() == nullptr) {
    // The loader's own negative code is kept if there is one.
    const int rc = rnm_glob->err.rnm_errno;
    return pindata_failed(rc < 0 ? rc : RNM_ERR_LOADER);
  }
  if (const int rc = ctor2(nullptr, 0); rc < 0) return rc;
  const rnm_global& g = *rnm_glob;
  if (g.num_of_inputs != 0 || g.num_of_checkradio != 0 || g.num_of_submits != 0 || g.num_of_anchors != 0 ||
      g.num_of_pin_inputs != 1) {
    return pindata_failed(RNM_ERR_PIN_INPUTS);
  }
  return 0;
}

int CPindata::send_graphics_data() {
  const auto name = VarlibRead(system_scope, "card.pin.addon.name");
  // Covers both a failed read and a read that yields a null pointer.
  if (!name || *name == nullptr) return pindata_failed(kAddonNameUnreadable);
  if (plugin_started_entry(static_cast<const char*>(*name)) == 0) return 0;
  return CScreen::send_graphics_data();
}

}  // namespace zuk::rnm
