/*
 * Answers DISTANCE( ) from the sensor window's settings, without driving a pin. The call parses
 * one or two pins, marks them as the ranger's, leaves a note of itself in g_SensorState and
 * returns the distance set there, or -1 for no echo. The note is emptied at each run request.
 */
#include "host/interpreter/hardware/devices/distance.h"

#include "host/devices/models/pins.h"
#include "host/devices/models/sensors.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/hardware/pins/pin_argument.h"

namespace host {
namespace {

// Each run starts with the window saying that nothing has been read; the temperature window keeps its line.
void ForgetDistanceReading()
{
    NoteSensorRead(g_SensorState.distance_last_read, {});
}

const RunReset kReset{ForgetDistanceReading, ResetTime::RunRequest};

} // namespace

void FnDistance(InterpValue& result)
{
    if (!ExpectText("("))
        return;
    const int trigger = ParsePinArgument();
    if (trigger < 0)
        return;
    // One pin serves for both roles unless a second is given; naming the same pin twice counts as
    // one.
    int echo = trigger;
    if (AcceptText(",") && (echo = ParsePinArgument()) < 0)
        return;
    if (!ExpectText(")"))
        return;
    if (echo == trigger) {
        SetPinDeviceUse(trigger, "HC-SR04 TRIG/ECHO");
        NoteSensorRead(g_SensorState.distance_last_read, "DISTANCE on " + GpText(trigger));
    } else {
        SetPinDeviceUse(trigger, "HC-SR04 TRIG");
        SetPinDeviceUse(echo, "HC-SR04 ECHO");
        NoteSensorRead(g_SensorState.distance_last_read, "DISTANCE on " + GpText(trigger) + " / " + GpText(echo));
    }
    SetValueInteger(result, g_SensorState.no_echo ? -1 : g_SensorState.distance_cm);
}

} // namespace host
