// The service manager as the rest of the browser sees it.
#pragma once

// Id of the active service ("SYST" for the system service), owned by the
// manager; null while no service is active.
const char* ServiceGetCurrent();

// Makes `id` the active service's id (null: none is active). The manager's
// own switch goes through here; tests set the active service with it.
void service_set_current_id(const char* id);
