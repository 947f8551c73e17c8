/*
 * Weak handlers for the pin, port, pulse, PWM, servo and backlight keywords, which raise an error
 * when called.
 */
#include "firmware/pending/not_built.h"

NOT_BUILT_YET(cmd_pin);
NOT_BUILT_YET(cmd_setpin);
NOT_BUILT_YET(cmd_pulse);
NOT_BUILT_YET(cmd_port);
NOT_BUILT_YET(cmd_pwm);
NOT_BUILT_YET(cmd_sync);
NOT_BUILT_YET(cmd_Servo);
NOT_BUILT_YET(cmd_backlight);
NOT_BUILT_YET(cmd_oneshot);
NOT_BUILT_YET(fun_pin);
NOT_BUILT_YET(fun_port);
NOT_BUILT_YET(fun_pulsin);
