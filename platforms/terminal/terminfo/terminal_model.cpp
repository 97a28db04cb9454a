// The supported terminal models and the choice of the running one.
#include <cstring>
#include <string_view>

#include "platforms/terminal/async/model_keypad.h"
#include "platforms/terminal/terminfo/terminfo.h"

namespace {

// The reference to a five-character array admits only four-character literals, so a mistyped
// length fails to compile. Each row gets the same list arrows.
constexpr terminal_model row(const char (&model)[5], KeyMappingMode keymap, uint32_t capabilities,
                             uint32_t opt_capabilities, scrl_config_set scrolls) {
  return terminal_model{{model[0], model[1], model[2], model[3], '\0'},
                        keymap,
                        capabilities,
                        opt_capabilities,
                        scrolls,
                        kListScrolls};
}

// Room the model query gets.
constexpr int kModelRoom = 33;

}  // namespace

// The extern declaration in the header gives this constexpr table external linkage. Capabilities
// are sums of HW_* bits: 0x208F of the 8550 is HW_EMB_COLOR_M, HW_COLOR_SCR, touch screen, printer
// and both card readers.
constexpr terminal_model terminal_models[TERMINAL_MODEL_COUNT] = {
    row("5100", kmap15_3function, 0x1007, 0, SCRL_CONFIG_SIMPLE),
    row("5310", kmap15_3function, 0x1007, 0, SCRL_CONFIG_SIMPLE),
    row("7300", kmap15_3function, 0x1007, 0, SCRL_CONFIG_SIMPLE),
    row("7700", kmap15_3function, 0x1007, 0, SCRL_CONFIG_SIMPLE),
    row("7800", kmap15_3function, 0x1007, 0, SCRL_CONFIG_SIMPLE),
    row("7910", kmap15_3function, 0x1007, 0, SCRL_CONFIG_SIMPLE),
    row("8200", kmap15_2function_1scroll, 0x1007, 0, SCRL_CONFIG_MONO),
    row("8500", kmap15_2function_1scroll, 0x1017, 0, SCRL_CONFIG_MONO),
    row("8550", kmap15_2function_1scroll, 0x208F, 0x30, SCRL_CONFIG_COLOR),
    row("3050", kmap15_3function, 0x1002, 0, SCRL_CONFIG_SIMPLE),
    row("3070", kmap15_3function, 0x1003, 0, SCRL_CONFIG_SIMPLE),
    row("3300", kmap15_4lateral, 0x1003, 0, SCRL_CONFIG_SIMPLE),
    row("3380", kmap15_4lateral, 0x1003, 0, SCRL_CONFIG_SIMPLE),
    row("6510", kmap15_4lateral, 0x100B, 0, SCRL_CONFIG_MONO),
    row("6550", kmap15, 0x100B, 0, SCRL_CONFIG_MONO),
    row("6770", kmapNONE, 0x408B, 0, SCRL_CONFIG_COLOR),
    row("6780", kmap15, 0x408B, 0, SCRL_CONFIG_COLOR),
    row("6580", kmap15, 0x408B, 0, SCRL_CONFIG_COLOR),
};

namespace {

// The row of the model of that number, else the first row.
const terminal_model& model_row(std::string_view model) {
  // The whole number must match: "855" does not find the 8550 row.
  for (const terminal_model& candidate : terminal_models)
    if (model == candidate.model_number) return candidate;
  return terminal_models[0];
}

}  // namespace

// Looks only at the table, so it works before terminal_info is filled; an unknown number gives the
// first row's mapping.
KeyMappingMode model_keymap(std::string_view model) { return model_row(model).keymap; }

void terminal_model_init() {
  // The first character marks the record as filled; terminal_info_reset clears it and so allows a
  // new fill.
  if (terminal_info.model_number[0] != '\0') return;
  char model[kModelRoom] = {};
  if (TermInfoGetTerminalModel(model, sizeof model) != 0) std::strcpy(model, "5100");
  // Copies the row, so the change below leaves the constant table alone.
  terminal_info = model_row(model);
  // For the 8550 the optional 0x30 turns 0x208F into 0x20BF; the mask lets no other optional bit
  // through.
  terminal_info.capabilities |= terminal_info.opt_capabilities & (HW_IMAGER | HW_FINGERPRINT);
}
