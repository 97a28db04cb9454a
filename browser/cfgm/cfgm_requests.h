// The configuration manager's requests to the gateway, queued by the request
// pipeline's configuration step before a page request.
#pragma once

// Queues the configuration requests of the service `service_id` (all
// services' common requests too unless `skip_common`). 0 or a negative code.
int cfgm_send_requests(const char* service_id, int skip_common);
