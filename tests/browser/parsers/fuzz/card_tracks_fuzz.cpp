// Fuzz entry point of the track parser: the first 20 bytes are the bytes of
// a track layout (lcr ... ddl), the rest three tracks split at line feeds.
// Whatever the tracks, the card's fields keep their sizes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "browser/cfgm/cfgm_mag_layout.h"
#include "browser/parsers/mag/mag_card.h"
#include "tests/varlib/fuzz_store.h"

namespace {

using zuk_fuzz::expect;

constexpr std::size_t kLayoutBytes = TTL_BYTE_COUNT;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kLayoutBytes) return 0;
  ttl_row layout;
  layout.name = "fuzz";
  layout.pan = "1619";
  for (std::size_t i = 0; i < kLayoutBytes; ++i) layout.*CFGM_TTL_BYTE_FIELDS[i] = data[i];
  std::string_view rest(reinterpret_cast<const char*>(data + kLayoutBytes), size - kLayoutBytes);
  std::string_view tracks[3];
  for (std::string_view& t : tracks) {
    const std::size_t end = rest.find('\n');
    t = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  mag_card card;
  const int rc = mag_fill_card(
      tracks[0], tracks[1],
      [&](const std::string&, mag_card&, ttl_row& out) {
        out = layout;
        return data[0] == 'K' ? -32721 : 0;
      },
      card);
  if (rc != 0 && !mag_iin_kept(rc)) return 0;
  expect(card.pan.size() <= MAG_PAN_MAX, "a PAN longer than 19");
  expect(card.name.empty() || card.name.size() == MAG_NAME_SIZE, "a name not blank-filled to 26");
  expect(card.service_code.size() <= 3 && card.language_code.size() <= 2 && card.issue_number.size() <= 99,
         "a field longer than its room");
  expect(card.fields[4].size() <= 5, "a PVV longer than 5");
  expect(card.expiry.month <= 12 && card.effective.month <= 12, "a month past December");
  return 0;
}
