// The card parsers' part of power-on: the entries the layers below call into
// the registry are installed here, before the chip-card parser opens.
#pragma once

void parsers_power_on();
