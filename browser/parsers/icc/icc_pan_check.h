// The card's PAN against its track-2 equivalent data, for the AIDs the
// terminal lists in `card.emv.terminal.pan_check_aid_list`.
#pragma once

// 1 when they differ; 0 when they match, the AID is not listed or the card
// gave no track 2; -32854 when memory runs out.
int PANConsistencyChecking();
