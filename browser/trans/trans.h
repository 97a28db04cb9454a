// Transaction screens: one step of a payment transaction of the active
// service (new, submit, confirm, reconcile), the reconciliation totals and
// the record files of authorised transactions.
#pragma once

struct tml_scope;
struct TransScrProps;

// Forgets the last step and reads the record files' directory. 0 or a code.
int TransInit();
// 0 with the address to follow in `uri` (129 bytes), or a negative code.
// `scope` is the active service's.
int TransRun(tml_scope* scope, TransScrProps* prop, char* uri);
// Closes the record file kept open between appends; always 0.
int TransExit();
// Erases the record files' directory.
int TransFullDestroy();
