// Codes of the magnetic-stripe parser and its verdicts.
#pragma once

// What the page's command returns for unusable tracks; bad_data puts the text of the specific code
// in err.baddata_reason.
inline constexpr int MAG_ERR_BADDATA = -32701;
inline constexpr int MAG_ERR_TRACK1 = -32705;
inline constexpr int MAG_ERR_TRACK2 = -32706;
// Like the other errors of read_name, dropped by mag_fill_card, which goes on without a name.
inline constexpr int MAG_ERR_TRACK1_SIZE = -32707;
inline constexpr int MAG_ERR_TRACK2_SIZE = -32708;
inline constexpr int MAG_ERR_START_FORMAT = -32711;
inline constexpr int MAG_ERR_EXPIRED = -32712;
inline constexpr int MAG_ERR_NOT_EFFECTIVE = -32713;
inline constexpr int MAG_ERR_EXPIRY_FORMAT = -32714;
inline constexpr int MAG_ERR_NO_DELIMITER = -32719;
inline constexpr int MAG_ERR_IIN = -32720;
// With the expired range and the inactive scheme, one of the codes mag_iin_kept lets through: the
// card is still filled.
inline constexpr int MAG_ERR_IIN_BLOCKED = -32721;
inline constexpr int MAG_ERR_SCHEME = -32722;
inline constexpr int MAG_ERR_SCHEME_INACTIVE = -32723;
inline constexpr int MAG_ERR_LAYOUT = -32724;
inline constexpr int MAG_ERR_PAN = -32725;
// The weighted check of layouts with lcr 2 failed, or the PAN was too short or not numeric.
inline constexpr int MAG_ERR_PUK = -32726;
inline constexpr int MAG_ERR_LUHN = -32727;
// The offline total could not be written and there was no connection to fall back on.
inline constexpr int MAG_ERR_RSK_UPDATE = -32728;
inline constexpr int MAG_ERR_FLOOR_EXCEEDED = -32729;
inline constexpr int MAG_ERR_NAME_CHARS = -32734;
inline constexpr int MAG_ERR_NO_POLICY = -32736;
inline constexpr int MAG_ERR_OFFLINE_DENIED = -32737;
inline constexpr int MAG_ERR_INTERNAL = -32738;
inline constexpr int MAG_ERR_LAYOUT_FIELD = -32739;
inline constexpr int MAG_ERR_IIN_EXPIRED = -32740;
inline constexpr int MAG_ERR_HOT_CARD = -32742;
inline constexpr int MAG_ERR_HCL_CORRUPTED = -32744;
inline constexpr int MAG_ERR_MIB_MISSING = -32745;
inline constexpr int MAG_ERR_MIB_CORRUPTED = -32746;
inline constexpr int MAG_ERR_MTB_MISSING = -32747;
inline constexpr int MAG_ERR_MTB_CORRUPTED = -32748;
inline constexpr int MAG_ERR_MCB_MISSING = -32749;
inline constexpr int MAG_ERR_MCB_CORRUPTED = -32750;
inline constexpr int MAG_ERR_MRB_MISSING = -32751;
inline constexpr int MAG_ERR_MRB_CORRUPTED = -32752;
inline constexpr int MAG_ERR_RSK_MISSING = -32753;
inline constexpr int MAG_ERR_RSK_CORRUPTED = -32754;
inline constexpr int MAG_ERR_PAN_LENGTH = -32755;
inline constexpr int MAG_ERR_NO_TRACKS = -32756;
inline constexpr int MAG_ERR_REASON_WRITE = -32757;
inline constexpr int MAG_ERR_WRITE = -32758;

// These are answers of hcl_check_card; hot_card_check translates them, and a missing list passes.
inline constexpr int HCL_ERR_PAN = -34101;
inline constexpr int HCL_ERR_MISSING = -34102;
inline constexpr int HCL_ERR_CORRUPTED = -34103;
// Has no case of its own in hot_card_check, so it ends as MAG_ERR_INTERNAL.
inline constexpr int HCL_ERR_INTERNAL = -34104;

// Verdicts, from the strictest.
enum mag_verdict : int {
  MAG_VERDICT_UNKNOWN = 0,
  MAG_VERDICT_REJECT = 1,
  // Must stay below offline, because mag_run_checks keeps the smaller of two verdicts.
  MAG_VERDICT_ONLINE = 2,
  MAG_VERDICT_OFFLINE = 3,
  // Skipped before that comparison, so its high value never counts.
  MAG_VERDICT_IGNORE = 4,
};
