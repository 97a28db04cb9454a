// The card tables of the card in hand, read once per card: the swipe's IIN
// check reads them and the risk step reuses them. The record files change
// only when configuration arrives, which runs the parser's "init" and so
// forgets them; so do a new card and a reset.
#pragma once

#include "browser/parsers/mag/mag_tables.h"
#include "utils/common/result.h"

// The active service's tables, with the risk verdicts when `verdicts` is
// set: read when not yet read for this card and service (as mag_tables_open),
// else the ones already read.
zuk::Result<mag_tables*> mag_card_tables(bool verdicts);
// The next card reads them again.
void mag_card_tables_forget();
