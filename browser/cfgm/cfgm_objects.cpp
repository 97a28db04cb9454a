// The list of the service objects, and what objects that keep nothing do.
#include <array>

#include "browser/cfgm/cfgm_object.h"

namespace {

constexpr std::array<const autoconfig_object*, 5> kServiceObjects = {
    &g_mag_autoconfig, &g_icc_autoconfig, &g_hcl_autoconfig, &g_varlib_autoconfig, &g_service_autoconfig};

}  // namespace

constinit const std::span<const autoconfig_object* const> g_autoconfig_list{kServiceObjects};

int cfgm_nothing_to_do() { return 0; }

int cfgm_nothing_stored(const char*) { return 0; }
