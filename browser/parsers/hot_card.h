// The hot-card list check: 0 when the PAN is listed, 1 when not, or
// -34101..-34104.
#pragma once

int hcl_check_card(const char* pan);
