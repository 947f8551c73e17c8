// The firmware's services and devices see only the face of the network above them: compiled against their view, a
// header from inside the network must not be found.
#include "firmware/network/network.h"
#include "firmware/network/tcp_client.h"
