// HUMID on the host interpreter: a DHT22 or DHT11 whose readings the Temperature / Humidity window sets.
#pragma once

namespace host {

// HUMID pin, tvar, hvar [, dht11]
void StmtHumid();

} // namespace host
