// The three buffers handed to the kernel when a context opens.
#include <algorithm>
#include <cstring>

#include "browser/parsers/icc/icc_emv_data.h"
#include "browser/parsers/icc/icc_error_codes.h"
#include "browser/parsers/icc/icc_parser_obj.h"
#include "browser/parsers/icc/icc_version.h"
#include "utils/common/common_globals.h"
#include "varlib/varlib_access.h"

namespace {

// Collects the tags the kernel gets at the start of a transaction and turns them into
// length-prefixed buffers in g_icc_parser. context_init_over_tables builds all three, in order,
// right before EmvInitContext. The tag lists are constant except for a few additions that depend
// on the candidate, a version check and the configuration.
constexpr uint16_t kApplicationTags[] = {0x9A,   0x9F09, 0x9F1A, 0xDF16, 0xDF15, 0x9F1B, 0xDF07, 0xDF08, 0xDF09,
                                         0x9F1E, 0x9F1C, 0x9F21, 0x5F36, 0x9F41, 0x9F15, 0x9F3C, 0x9F3D};
constexpr uint16_t kApplicationTags2[] = {0xDF3A, 0x9F01, 0xDF18, 0xDF03, 0xDF04, 0xDF05, 0xDF0B};
constexpr uint16_t kTerminalTags[] = {0x9F35, 0x9F33, 0x9F40};
constexpr uint16_t kTransactionTags[] = {0x5F2A, 0x9C, 0x81, 0x9F02, 0x9F03, 0x9F04};

template <std::size_t N>
void add_tags(tag_list& list, const uint16_t (&tags)[N]) {
  for (uint16_t t : tags) tag_list_add(&list, t);
}

}  // namespace

int card_answer_tlv_buffer_prepare() {
  if (g_icc_parser == nullptr) return ICC_ERR_INTERNAL;
  _icc_parser_obj& o = *g_icc_parser;
  // The length is cut to the size of Data before the copy, then stored high byte first: 81 bytes
  // give 00 51.
  const uint16_t len = std::min<uint16_t>(o.smc_card_answer.Length_Data, sizeof o.smc_card_answer.Data);
  o.card_answer_buf[0] = static_cast<uint8_t>(len >> 8);
  o.card_answer_buf[1] = static_cast<uint8_t>(len);
  std::memcpy(o.card_answer_buf + 2, o.smc_card_answer.Data, len);
  return 0;
}

int application_tlv_buffer_prepare(const amgElementAidCandidate_t* candidate) {
  if (g_icc_parser == nullptr) return ICC_ERR_INTERNAL;
  tag_list list{};
  add_tags(list, kApplicationTags);
  // The length test comes first, so a shorter AID does not match on leftover bytes; a null
  // candidate just goes without 9F53.
  if (candidate != nullptr && candidate->aidLength >= sizeof MasterCardRID &&
      std::memcmp(candidate->aidName, MasterCardRID, sizeof MasterCardRID) == 0)
    tag_list_add(&list, 0x9F53);
  add_tags(list, kApplicationTags2);
  if (CheckEmvVersion(2, "04.000") != 2) tag_list_add(&list, 0x5F57);
  const auto config = VarlibReadInt(system_scope, "card.emv.config");
  // An unreadable setting counts as 0: the three terminal tags are then listed one by one, and
  // DF3D replaces them only for a non-zero configuration.
  if (config && *config != 0)
    tag_list_add(&list, 0xDF3D);
  else
    add_tags(list, kTerminalTags);
  return emv_buffer_build(g_icc_parser->appl_data_buffer, APPL_DATA_BUFFER_SIZE, &list, EMV_BUFFER_ANSWERS);
}

int transaction_tlv_buffer_prepare() {
  if (g_icc_parser == nullptr) return ICC_ERR_INTERNAL;
  tag_list list{};
  add_tags(list, kTransactionTags);
  return emv_buffer_build(g_icc_parser->transaction_data_buf, TRANSACTION_DATA_BUF_SIZE, &list, EMV_BUFFER_ANSWERS);
}
