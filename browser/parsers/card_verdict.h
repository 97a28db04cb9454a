// The verdict every card parser writes for the page: 2 "online", 3
// "offline", a negative code "reject" with that code's text as the reason.
#pragma once

int card_set_verdict(int verdict);
