// The configuration manager's way into the request pipeline.
#pragma once

// Installs the entries of browser/cfgm/cfgm_pipeline.h.
void http_cfgm_install_entries();
