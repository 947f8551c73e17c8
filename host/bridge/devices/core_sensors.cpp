// The Temperature / Humidity and Pulse / Distance windows' readings as the core's simulated sensors give them.
#include "host/bridge/devices/core_sensors.h"

#include "host/bridge/core/core_table.h"
#include "host/devices/models/sensors.h"
#include "host/devices/models/serial_input.h"
#include "host/interpreter/text/device_scan.h"

#include <cmath>

namespace host {
namespace {

// The core's units: 1/16 degree, 0.1 % and 0.01 cm, rounded half away from zero.
int Scaled(double value, double units)
{
    return static_cast<int>(std::lround(value * units));
}

// A boot of the core forgets the readings, so they are given again once its set-up has made its last restart, and
// the first pass of a run always tells it the pulse width.
void PumpCoreSensorsAfresh()
{
    g_SensorState.last_pulse_sent = SensorState::kNothingSent;
    PumpCoreSensors();
}

// Before a run on the core: its simulated sensors on the program's pins, and its serial input. Every boot of the core
// forgets them, so they are given once the set-up has made its last restart.
void AttachCoreDevices()
{
    ScanProgramForCoreDevices(g_CoreRunProgram);
    if (g_CoreApi.qln_sensor_pin) {
        g_CoreApi.qln_sensor_pin(-1, 0, -1);
        for (const ProgramSensor& sensor : g_ProgramSensors)
            g_CoreApi.qln_sensor_pin(sensor.pin, int(sensor.kind), sensor.echo);
    }
    if (g_CoreApi.qln_serialrx_pin)
        g_CoreApi.qln_serialrx_pin(g_SerialRxPin, g_SerialRxBaud);
}

const CoreStep kAttachDevices{CoreMoment::Attach, AttachCoreDevices};
const CoreStep kAttach{CoreMoment::Attach, PumpCoreSensorsAfresh};
const CoreStep kPoll{CorePoll::Sensors, PumpCoreSensors};

} // namespace

void PumpCoreSensors()
{
    const SensorState& state = g_SensorState;
    if (g_CoreApi.qln_sensor_values)
        g_CoreApi.qln_sensor_values(Scaled(state.temperature, 16), Scaled(state.humidity, 10),
                                    state.no_echo ? -1 : Scaled(state.distance_cm, 100), state.no_sensor ? 0 : 1);
    if (!g_CoreApi.qln_pulse_width)
        return;
    const int width = state.no_pulse ? 0 : state.pulse_width_us;
    if (width != state.last_pulse_sent) {
        g_CoreApi.qln_pulse_width(width);
        g_SensorState.last_pulse_sent = width;
    }
}

} // namespace host
