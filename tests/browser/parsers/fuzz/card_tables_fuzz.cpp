// Fuzz entry point of the six table readers: the first byte chooses the
// file ("mib", "mtb", "mcb", "mrb", "hcb" of the active service, or the
// totals "mag_rsk"), the rest is its content; the reader that uses it runs
// against sound other tables, which are then put back. Cards with dates are
// checked too, offline so that the first failing check answers: the seeds
// must get one to the expiry's and one to the start's comparison with the
// day (the replay fails otherwise), and a card within its dates, at their
// edges, must pass both whatever the tables hold.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "browser/cfgm/cfgm_files.h"
#include "browser/cfgm/cfgm_hcl_record.h"
#include "browser/cfgm/cfgm_mag_layout.h"
#include "browser/parsers/hot_card.h"
#include "browser/parsers/mag/mag_errors.h"
#include "browser/parsers/mag/mag_iin.h"
#include "browser/parsers/mag/mag_risk.h"
#include "browser/parsers/mag/mag_rsk.h"
#include "cmake/fuzz_reach.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "tests/browser/services/manager/fuzz/fuzz_shop_service.h"
#include "tests/varlib/fuzz_store.h"
#include "utils/files/file_io.h"
#include "utils/files/rfile.h"

namespace {

using zuk_fuzz::expect;
using Bytes = std::vector<std::uint8_t>;

const char* const kFiles[] = {"mib", "mtb", "mcb", "mrb", "hcb"};

// The day of the checks, within its month so that a card of this month is
// good on it however the month's edge is taken; and a card number that the
// sound tables pass (in range, of a listed length, with its check digit,
// not a hot card).
constexpr tml_datetime kToday{2030, 1, 15, 12, 0, 0, 0, 0};
constexpr char kDatedPan[] = "4000000000000002";

zuk_fuzz::Reach expiry_passed{"a card's expiry compared with the day and found passed"};
zuk_fuzz::Reach start_ahead{"a card's start compared with the day and found ahead"};

std::string path_of(const char* name) {
  char path[CFGM_PATH_SIZE] = {};
  (void)cfgm_file_name(name, nullptr, path, sizeof path);
  return path;
}

template <std::size_t Size, typename Row>
Bytes record(const Row& row, void (*encode)(const Row&, std::span<std::uint8_t, Size>)) {
  Bytes b(Size);
  encode(row, std::span<std::uint8_t, Size>(b.data(), Size));
  return b;
}

iin_row sound_iin() {
  iin_row r;
  r.key = 1;
  r.ttlKey = 1;
  r.cardSchemeKey = 1;
  std::memcpy(r.rangeMin.data(), "4000000000000000000", CFGM_IIN_DIGITS);
  std::memcpy(r.rangeMax.data(), "4999999999999999999", CFGM_IIN_DIGITS);
  r.active = 1;
  return r;
}

ttl_row sound_ttl() {
  ttl_row r;
  r.key = 1;
  r.name = "TTL";
  r.pan = "1619";
  r.lcr = 1;
  r.edp = 1;
  r.edf = 'N';
  r.scp = 5;
  return r;
}

hcl_pan sound_hot_card() {
  hcl_pan pan;
  std::memcpy(pan.data(), "0004111111111111111", HCL_PAN_SIZE);
  return pan;
}

// Sound tables: one range of scheme 1 and layout 1.
const Bytes& sound(int which) {
  static const Bytes tables[] = {
      record(sound_iin(), cfgm_iin_serialize),
      record(sound_ttl(), cfgm_ttl_serialize),
      record(card_scheme_row{1, true, 50, false, "VISA"}, cfgm_card_scheme_serialize),
      record(verdict_row{4, 2}, cfgm_verdict_serialize),
      record(sound_hot_card(), cfgm_hcl_serialize),
      Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0x32, 0, 0, 0},
  };
  return tables[which];
}

const char* rsk_path() {
  return "c:/parser/mag_rsk";
}

void put(int which, const std::uint8_t* data, std::size_t size) {
  const std::string path = which < 5 ? path_of(kFiles[which]) : rsk_path();
  (void)rfile_remove(path.c_str());
  expect(file_write(path.c_str(), data, static_cast<std::uint32_t>(size)) == 0, "a table cannot be written");
}

bool start() {
  zuk_fuzz::start_shop_service("card_tables");
  expect(FileOpFileMkDir("c:/cfgm") == 0 && path_init("c:/parser") == 0, "no directories");
  for (int i = 0; i < 6; ++i) put(i, sound(i).data(), sound(i).size());
  mag_tables tables;
  expect(mag_tables_open(tables, true) == 0, "the sound tables do not open");
  return true;
}

// The checks of the dated card without a connection: the first failing
// check's code, 0 when all pass, 1 when the card is not found.
int check_dated(mag_tables& tables, const tml_datetime& expiry, const tml_datetime& effective) {
  mag_card card;
  ttl_row layout;
  if (mag_iin_check(kDatedPan, tables, card, layout) != 0) return 1;
  card.pan = kDatedPan;
  card.expiry = expiry;
  card.effective = effective;
  int verdict = 2;
  return mag_run_checks({&card, &layout, &tables.verdicts, kToday, false}, verdict);
}

// A card is good from the first day of its start month to the last of its
// expiry month: one starting and expiring this month is good today.
void check_dated_cards(mag_tables& tables) {
  const int current = check_dated(tables, {2030, 1, 0, 0, 0, 0, 0, 0}, {2030, 1, 0, 0, 0, 0, 0, 0});
  expect(current != MAG_ERR_EXPIRED && current != MAG_ERR_NOT_EFFECTIVE, "a card within its dates is refused");
  if (check_dated(tables, {2029, 12, 0, 0, 0, 0, 0, 0}, {2029, 1, 0, 0, 0, 0, 0, 0}) == MAG_ERR_EXPIRED)
    expiry_passed.hit();
  if (check_dated(tables, {2031, 1, 0, 0, 0, 0, 0, 0}, {2030, 2, 0, 0, 0, 0, 0, 0}) == MAG_ERR_NOT_EFFECTIVE)
    start_ahead.hit();
}

void read_all() {
  mag_tables tables;
  if (mag_tables_open(tables, true) == 0) {
    mag_card card;
    ttl_row layout;
    for (const char* pan : {"4111111111111111", "4", "4999999999999999999", "5"}) {
      if (mag_iin_check(pan, tables, card, layout) != 0) continue;
      card.pan = pan;
      int verdict = 2;
      (void)mag_run_checks({&card, &layout, &tables.verdicts, kToday, true}, verdict);
    }
    check_dated_cards(tables);
  }
  (void)hcl_check_card("4111111111111111");
  (void)hcl_check_card("1");
  if (auto totals = rsk_read(); totals.ok()) {
    (void)rsk_floor_check(*totals, 1, 3000, 0);
    (void)rsk_floor_check(*totals, 1, 0x7FFFFFFF, 0x7FFFFFFF);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = start();
  (void)ready;
  if (size == 0) return 0;
  const int which = data[0] % 6;
  put(which, data + 1, size - 1);
  read_all();
  put(which, sound(which).data(), sound(which).size());
  return 0;
}
