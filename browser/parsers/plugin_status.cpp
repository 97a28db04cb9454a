// The last plug-in recorded and its status.
#include "browser/parsers/plugin_status.h"

#include <string>

#include "utils/common/module_state.h"

namespace {

// There is one slot: recording a second plug-in forgets the first, whose status then reads as 0.
std::string plugin_name;
int plugin_started = 0;

const zuk::StateReset reset_plugin_status{"plugin_status", [] {
                                            plugin_name.clear();
                                            plugin_started = 0;
                                          }};

}  // namespace

void SetPluginStatus(const char* name, int status) {
  // A null name is stored as an empty string, because std::string cannot be assigned from null.
  plugin_name = name != nullptr ? name : "";
  plugin_started = status;
}

int IsPluginStarted(const char* name) {
  return name != nullptr && plugin_name == name ? plugin_started : 0;
}
