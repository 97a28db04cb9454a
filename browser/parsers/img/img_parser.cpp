// The image and barcode parser "img": "read_data" asks for the barcode
// channel and splits its result into the imager.* variables.
#include <array>
#include <string>

#include "browser/parsers/builtin_parsers.h"
#include "browser/parsers/img/barcode_fields.h"
#include "browser/parsers/img/img_entries.h"
#include "peripherals/audio/audio.h"
#include "platforms/terminal/async/barcode.h"
#include "utils/common/errors.h"
#include "varlib/varlib.h"

namespace {

// Paired by index with the values given to img_write_fields, so the order here must match the list
// built in img_store_barcode.
constexpr std::array<const char*, 4> kImagerVars = {"imager.code_id", "imager.aim_id", "imager.aim_modifier",
                                              "imager.data"};

// The page's variables: the current service's scope (which also finds the
// system's), or the system's alone.
tml_scope* img_scope() {
  auto current = VarlibGetScope(nullptr);
  return current ? *current : system_scope;
}

// The copy supplies the closing zero that c_str needs: a view into the received bytes has none at
// the end of its field.
int img_write_text(tml_scope* scope, const char* name, std::string_view value) {
  const std::string text(value);
  return VarlibCast(scope, name, text.c_str(), TML_VAR_STRING, nullptr, 0) < 0 ? IMG_ERR_VAR_WRITE : 0;
}

// Stops at the first failed write; the variables before it keep their new values.
int img_write_fields(tml_scope* scope, const std::array<std::string_view, 4>& values) {
  for (std::size_t i = 0; i < kImagerVars.size(); ++i)
    if (const int rc = img_write_text(scope, kImagerVars[i], values[i]); rc != 0) return rc;
  return 0;
}

// Blanks all four variables before splitting, so a malformed barcode cannot leave the fields of
// the one before it on the page. The exact split error survives only as text in
// err.baddata_reason; the caller gets the general code.
int img_store_barcode(const async_res* res) {
  tml_scope* scope = img_scope();
  if (const int rc = img_write_fields(scope, {}); rc != 0) return rc;
  barcode_fields fields;
  // A null buffer counts as zero bytes, which barcode_split turns down by size before it reads
  // anything.
  const std::span<const std::uint8_t> received(res->data.bin.bin, res->data.bin.bin != nullptr ? res->data.bin.len : 0);
  if (const int rc = barcode_split(received, &fields); rc != 0) {
    (void)img_write_text(system_scope, "err.baddata_reason", cvbr_strerror(rc));
    return IMG_ERR_INVALID_OUTPUT;
  }
  return img_write_fields(scope, {fields.code_id, fields.aim_id, fields.aim_modifier, fields.data});
}

int exec_img_init(int, uint32_t*) { return 0; }

int exec_img_read_data(int, uint32_t* mask) {
  *mask |= ASYNC_BARCODE;
  return 0;
}

// Results of other types are passed over with 0. The read sound comes before the split, so a
// barcode that fails plays both sounds.
int exec_img_read_data_res(async_res* res) {
  if (res->type != ASYNC_RES_IMG) return 0;
  audio_sound(BARCODE_READ);
  const int rc = img_store_barcode(res);
  if (rc != 0) audio_sound(BARCODE_FAILED);
  return rc;
}

card_parser_cmd img_parser_cmds[] = {
    {"init", exec_img_init, nullptr, 0, {}},
    {"read_data", exec_img_read_data, exec_img_read_data_res, 0, {}},
};

card_parser_cmd* img_getcmd(const char* command) {
  if (command == nullptr) return nullptr;
  for (card_parser_cmd& cmd : img_parser_cmds)
    if (std::string_view(cmd.command) == command) return &cmd;
  return nullptr;
}

// Looks "init" up by name, so the channel runs whatever the command table holds for it. The mask
// is local and its bits are dropped.
int run_img_init() {
  const card_parser_cmd* init = img_getcmd("init");
  if (init == nullptr || init->do_parser == nullptr) return ASYNC_ERR;
  uint32_t mask = 0;
  return init->do_parser(0, &mask);
}

}  // namespace

const card_parser img_card_parser{"img", img_getcmd};

void img_parser_install_entries() { barcode_parser_init.install(run_img_init); }
