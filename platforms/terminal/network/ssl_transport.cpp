#include "platforms/terminal/network/ssl_transport.h"

#include "utils/common/pw_error_codes.h"

namespace {

int transport_open_refused(ssl_config*) { return NT_ERR_SSL_SOCKET_FAILED; }
int transport_no_socket(BufferHolder*) { return NT_ERR_SSL_SOCKET_FAILED; }
int transport_close(int) { return 0; }
int transport_check() { return NT_ERR_SSL_SOCKET_FAILED; }

}  // namespace

const ssl_transport matrix_ssl_transport{transport_open_refused, transport_no_socket, transport_no_socket,
                                         transport_close, transport_check};
const ssl_transport g_socket_ssl_transport{transport_open_refused, transport_no_socket, transport_no_socket,
                                           transport_close, transport_check};
