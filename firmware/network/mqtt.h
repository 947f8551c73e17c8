// WEB MQTT.
#pragma once

#include "firmware/interpreter/text.h"
#include "firmware/system/interrupts/interrupts.h"

namespace fw {

bool cmd_mqtt(Text text); // false when the statement is not an MQTT one
void closeMQTT();
InterruptRoutine MqttInterruptDue();

} // namespace fw
