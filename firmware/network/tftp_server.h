// The TFTP server on UDP port 69.
#pragma once

namespace fw {

void cmd_tftp_server_init(); // starts it, once per boot

} // namespace fw
