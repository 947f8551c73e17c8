/*
 * Runs HUMID by copying the simulated sensor's temperature and humidity into two numeric
 * variables. StmtHumid parses every argument before it acts, so after a syntax error or with a pin
 * in use no reading is stored. In a running program it then waits as long as the sensor would, and
 * a wait that is cut short also ends the statement before anything is assigned.
 */
#include "host/interpreter/hardware/humid_statement.h"

#include "host/devices/models/pins.h"
#include "host/devices/models/sensors.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/core/variables/variables.h"
#include "host/interpreter/hardware/pins/pin_argument.h"
#include "platform/clock.h"

#include <cmath>

namespace host {
namespace {

constexpr double kNoSensorReading = 1000;

VariableRef ScanNumericVariable()
{
    if (!ExpectText(",", "Argument count"))
        return {};
    VariableRef variable = ScanVariableForWrite();
    RaiseUnless(!variable.IsString(), "Invalid variable");
    return variable;
}

// One decimal, as the sensor reports it.
double SensorReading(double value)
{
    // Rounds by way of tenths: 23.46 becomes 234.6, then 235, then 23.5.
    return g_SensorState.no_sensor ? kNoSensorReading : std::round(value * 10) / 10;
}

// The sensor's start signal and answer take 2 ms, and the DHT11's longer start 20 ms.
bool WaitForSensor(int64_t milliseconds)
{
    // The end time is fixed once and the clock is read again after each wait, so waits that return
    // early still add up to the whole time.
    const int64_t done = platform::ElapsedMilliseconds() + milliseconds;
    for (int64_t now = platform::ElapsedMilliseconds(); now < done; now = platform::ElapsedMilliseconds()) {
        if (!WaitInsideStatement(static_cast<int>(done - now)))
            return false;
    }
    return true;
}

} // namespace

void StmtHumid()
{
    const int gp = ParsePinArgument();
    const VariableRef temperature = ScanNumericVariable();
    const VariableRef humidity = ScanNumericVariable();
    int64_t dht11 = 0;
    if (AcceptText(","))
        dht11 = EvalIntInRange(0, 1);
    // A bad pin comes back negative with an error pending, so this test must come before gp
    // indexes g_PinState.
    if (ErrorPending() || !ExpectStatementEnd())
        return;
    if (!Require(g_PinState[gp].mode == PinMode::Off, "Pin " + GpText(gp) + " is in use"))
        return;
    if (!g_AtCommandPrompt && !WaitForSensor(18 * dht11 + 2))
        return;
    AssignVariable(temperature, FloatValue(SensorReading(g_SensorState.temperature)));
    AssignVariable(humidity, FloatValue(SensorReading(g_SensorState.humidity)));
    NoteSensorRead(g_SensorState.temperature_last_read, "HUMID " + GpText(gp));
}

} // namespace host
