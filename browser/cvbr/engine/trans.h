// Transaction screens: one step of a payment transaction of the active
// service.
#pragma once

struct tml_scope;
struct TransScrProps;

int TransInit();
// 0 with the address to follow in `uri` (129 bytes), or a negative code.
int TransRun(tml_scope* scope, TransScrProps* prop, char* uri);
int TransExit();
int TransFullDestroy();
