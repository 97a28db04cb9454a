/*
 * Turns the terminal number into an update request and hands it to the installed replacement or,
 * without one, to the platform. The platform path configures first and starts only if that
 * succeeded. Either way 0 means success and becomes 1 for the caller.
 */
#include "platforms/terminal/inter_app/app_update.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platforms/simulator/simulation/api/gma.h"
#include "platforms/terminal/inter_app/inter_app.h"
#include "utils/common/module_state.h"

namespace {

zuk::terminal::app_update_platform app_update_seam = nullptr;

const zuk::StateReset reset_app_update{"app_update", [] { app_update_seam = nullptr; }};

constexpr int kUpdateStarted = 1;

int platform_update(const zuk::terminal::app_update_request& request) {
  smfCommConfigSMF_t config{};
  // Copies the four bytes "$" plus number; the rest of the configuration stays zero.
  std::copy(request.call_info.begin(), request.call_info.end(), config.CallInfo);
  config.Reason = request.reason;
  config.Retries = request.retries;
  if (smfCommConfigSMF(&config) != 0) return APP_ERR_FAILED;
  return smfCommStart(0);
}

}  // namespace

int AppUpdate(char* itid) {
  if (itid == nullptr) return APP_ERR_FAILED;
  const auto number = static_cast<std::uint32_t>(std::strtoul(itid, nullptr, 10));
  zuk::terminal::app_update_request request;
  // "12345678" is 0xBC614E, which gives '$', 0x4E, 0x61, 0xBC. Bits above the low 24 are dropped,
  // and text without leading digits counts as 0.
  request.call_info = {'$', static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
                       static_cast<std::uint8_t>(number >> 16)};
  const int rc = app_update_seam != nullptr ? app_update_seam(request) : platform_update(request);
  return rc == 0 ? kUpdateStarted : APP_ERR_FAILED;
}

namespace zuk::terminal {

app_update_platform app_update_platform_set(app_update_platform platform) {
  return std::exchange(app_update_seam, platform);
}

}  // namespace zuk::terminal
