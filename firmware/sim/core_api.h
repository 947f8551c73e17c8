// The core API: the 90 functions that every core library exports, and the only way in which a host reaches the
// firmware.
//
// All of them are called from one host thread while the firmware runs on its own, and none blocks except qln_stop.
// Texts are NUL-terminated UTF-8. The caller passes its own buffers with their capacity; texts returned by pointer
// stay valid while the library is loaded. Bad arguments give the stated result or are ignored.
//
// Calling order: qln_set_rp2350b (48-GPIO boards), qln_init, qln_set_drive, qln_start, anything else, qln_stop.
// A reboot forgets what the host attached (pin drives, wires, generators, voltages, sensors, serial injection, stepper
// watchers, the SD card, the I2C hand-over, the camera, breakpoints and watches): send it again to keep it.
#pragma once

#include <stdint.h>

#pragma GCC visibility push(default)
#ifdef __cplusplus
extern "C" {
#endif

// ---- Lifecycle ----

enum {
    QLN_INIT_OK = 0,
    QLN_INIT_BAD_ADDRESS = -1, // the library or the chip's memory does not lie where the firmware needs it
    QLN_INIT_NO_SECTIONS = -2,
    QLN_INIT_STILL_RUNNING = -3,
};

// Chooses the 48-GPIO package for the next boot; returns the choice as 0 or 1.
int qln_set_rp2350b(int on);
// Reads the flash image (null or empty: "quillon_flash.bin"). Returns a QLN_INIT_ code; see qln_last_error.
int qln_init(const char* flash_path);
// 0 started, 1 already started, -1 the firmware's thread could not be created.
int qln_start(void);
// Ends the firmware, by force after two seconds. Call it before unloading the library.
void qln_stop(void);
// Asks for a reboot and returns at once.
void qln_reset(void);
int qln_is_running(void);
// Boots since the library was loaded.
int qln_boot_count(void);
// The text of the last failure of qln_init.
const char* qln_last_error(void);
const char* qln_build_info(void);
// How many stores since qln_init the flash image file could not take, with the last one's reason in buf (empty when
// none).
int qln_flash_problem(char* buf, int size);

// ---- Console and program ----

// Returns the bytes accepted; the caller retries the rest.
int qln_console_write(const char* data, int n);
// Returns the bytes copied.
int qln_console_read(char* buf, int n);
// 1 while no program runs and the firmware waits for console input with none pending.
int qln_at_prompt(void);
// A signature that changes with the stored program; 0 without program memory.
unsigned qln_prog_sig(void);

// ---- Pins (GP numbers) ----

// The pin's SETPIN mode with its reservation flags; -1 for a GPIO that the chip lacks.
int qln_pin_mode(int gp);
// Copies the text of the pin's use; returns the header pin, or -1.
int qln_pin_status(int gp, char* buf, int size);
int qln_pin_level(int gp);
// Drives the pin from outside; a negative level releases it.
void qln_pin_drive(int gp, int level);
// Applies a voltage to an ADC pin; returns the raw reading, 0 to 4095.
int qln_pin_volts(int gp, int millivolts);
// Feeds a square wave to the pin's counters; 0 or less stops it.
void qln_pin_freq(int gp, int millihertz);
// Adds or removes one of at most 16 wires.
void qln_pin_link(int gp_a, int gp_b, int on);
// Removes every outside drive, square wave and wire.
void qln_pin_release_all(void);
// 1 when the pin outputs PWM, with its period and high time.
int qln_pwm_get(int gp, int* period_ns, int* high_ns);

// ---- Display ----

// 1 with the picture's size and a change counter, 0 without a display, negative before the first frame.
int qln_display_info(int* w, int* h, int* changes);
// Copy the picture as 0xFFRRGGBB; return the pixel count, or 0 when it exceeds `max`.
int qln_display_frame(uint32_t* px, int max);
int qln_display_frame_panel(int panel, uint32_t* px, int max);
// The name of the display path.
const char* qln_display_loop(void);
// Declares up to eight SPI panels by their chip-select pins.
void* qln_lcd_panels(int count, const int* cs_gp);
void qln_touch(int x, int y, int down);
// The character LCD's D4..D7, RS and EN; 1 when all six are set.
int qln_lcd_pins(int* out6);
// Drains the character LCD's events; returns their count.
int qln_charlcd_read(int16_t* events, int max);

// ---- Input devices ----

// Channel 0 keyboard, 1 mouse. 0 not wired, 1 active, 2 the mouse is reporting.
int qln_ps2_active(int channel);
void qln_ps2_char(int key);
void qln_ps2_mouse(int dx, int dy, int buttons, int wheel);
void qln_ps2_text(const char* text, int len);
// 1 when typed; 0 in the editions without USB host.
int qln_usb_key(int ch);
void qln_usb_mouse(int kind, int x, int y, int buttons, int wheel);
void qln_usb_pad(int ch, int kind, int lx, int ly, int rx, int ry, int l2, int r2, int buttons);
// The keypad's pins; returns their count, 0 without a keypad.
int qln_keypad_get(int* pins, int max, int* rows, int* cols);
// 1 playing, 0 no receiver pin, -1 the previous code is still playing.
int qln_ir_key(int address, int command);
void qln_ir_loop(int on);
// Drains the codes that the firmware sent; returns their count.
int qln_ir_sent(int* codes, int max);
// Kind 0 none, 1 classic controller, 2 nunchuk. Returns report bytes 4 and 5.
int qln_wii(int kind, int b, int c, int d, int e, int f, int g, int buttons);

// ---- Serial ports and buses ----

// The baud rate of port 1 or 2 while the firmware has it open, else 0.
int qln_com_open(int port);
int qln_com_read(int port, char* buf, int n);
int qln_com_write(int port, const char* data, int n);
void qln_serialrx_pin(int gp, int baud);
int qln_serialrx_send(const char* data, int n);
// Switches the hand-over of I2C transfers to the host on or off.
void qln_i2c_host(int on);
// 1 when a transfer waits; `data` holds 1024 bytes.
int qln_i2c_pending(int* bus, int* addr, int* is_read, int* len, void* data);
void qln_i2c_answer(int ok, const void* data);

// ---- Network ----

void qln_wifi_networks(const char* list);
// 1 when a forwarding slot was found.
int qln_net_forward(int tcp, int pc_port, int fw_port, int all_interfaces);
void qln_net_log(int on);
int qln_net_log_read(char* buf, int size);
// The board's 32-bit IP address; 0 until one is assigned.
int qln_net_zedu_ip(void);
// 1 started, 0 busy.
int qln_net_client_start(int port, const void* req, int len);
// -1 running, -2 failed, else the bytes copied.
int qln_net_client_result(void* buf, int size);
int qln_wl_led(void);

// ---- Debugger ----

// Returns the number of breakpoints.
int qln_dbg_break(int line, int on);
void qln_dbg_break_clear(void);
void qln_dbg_pause(void);
void qln_dbg_go(void);
void qln_dbg_step(void);
// Returns the call depth at which the program will stop.
int qln_dbg_step_over(void);
void qln_dbg_reset(void);
// The line at which the program is paused, or 0.
int qln_dbg_paused(void);
int qln_dbg_line(void);
int qln_dbg_history(int* lines, int max);
int qln_dbg_calls(int* lines, int max);
// Returns the text's length, or -1.
int qln_dbg_vars(int view, char* buf, int size);
// 1 when `buf` holds a value, 0 when it holds a message.
int qln_dbg_value(const char* expr, int view, char* buf, int size);
void qln_dbg_watch_set(int slot, const char* expr, int cond, const char* target);
// The slot whose watch paused the program, or -1.
int qln_dbg_watch_hit(char* buf, int size);
void qln_dbg_watch_restart(void);

// ---- Sensors, camera, stepper drivers, drives, audio, LED strips ----

void qln_sensor_pin(int gp, int kind, int arg);
int qln_sensor_values(int temp16, int humidity10, int cm100, int present);
int qln_pulse_width(int us);
void qln_camera(int on);
// Returns the new frame's sequence number.
int qln_camera_frame(const uint16_t* rgb565, int w, int h);
// PCLK, HREF, VSYNC, D0, width, height and kind; 1 when the firmware has set a camera up.
int qln_camera_info(int* out7);
int qln_camera_state(int* out7);
// Returns the kind stored, -1 for off.
int qln_stepper_set(int n, int type, int gp0, int gp1, int gp2, int gp3);
int qln_stepper_pos(int n);
void qln_stepper_zero(int n);
// Returns the count of datagrams that driver `n` received.
int qln_tmc_get(int n, uint32_t* regs7, int* seen_mask, int* gp);
void qln_sd_card(int inserted);
// Drive 0 is A:, 1 is B:.
void qln_set_drive(int drive, const char* folder);
void qln_audio_mute(int on);
// Copies the colour bytes last latched on the pin; returns their count.
int qln_ws2812_get(int gp, void* buf, int size, int* latches, int* one_ns);

#ifdef __cplusplus
}
#endif
#pragma GCC visibility pop

// Applies X to the name of every export, for code that binds or checks them.
// clang-format off
#define QLN_CORE_API_FUNCTIONS(X) \
    X(qln_set_rp2350b) X(qln_init) X(qln_start) X(qln_stop) X(qln_reset) X(qln_is_running) X(qln_boot_count) \
    X(qln_last_error) X(qln_build_info) X(qln_console_write) X(qln_console_read) X(qln_at_prompt) X(qln_prog_sig) \
    X(qln_pin_mode) X(qln_pin_status) X(qln_pin_level) X(qln_pin_drive) X(qln_pin_volts) X(qln_pin_freq) \
    X(qln_pin_link) X(qln_pin_release_all) X(qln_pwm_get) X(qln_display_info) X(qln_display_frame) \
    X(qln_display_frame_panel) X(qln_display_loop) X(qln_lcd_panels) X(qln_touch) X(qln_lcd_pins) \
    X(qln_charlcd_read) X(qln_ps2_active) X(qln_ps2_char) X(qln_ps2_mouse) X(qln_ps2_text) X(qln_usb_key) \
    X(qln_usb_mouse) X(qln_usb_pad) X(qln_keypad_get) X(qln_ir_key) X(qln_ir_loop) X(qln_ir_sent) X(qln_wii) \
    X(qln_com_open) X(qln_com_read) X(qln_com_write) X(qln_serialrx_pin) X(qln_serialrx_send) X(qln_i2c_host) \
    X(qln_i2c_pending) X(qln_i2c_answer) X(qln_wifi_networks) X(qln_net_forward) X(qln_net_log) X(qln_net_log_read) \
    X(qln_net_zedu_ip) X(qln_net_client_start) X(qln_net_client_result) X(qln_wl_led) X(qln_dbg_break) \
    X(qln_dbg_break_clear) X(qln_dbg_pause) X(qln_dbg_go) X(qln_dbg_step) X(qln_dbg_step_over) X(qln_dbg_reset) \
    X(qln_dbg_paused) X(qln_dbg_line) X(qln_dbg_history) X(qln_dbg_calls) X(qln_dbg_vars) X(qln_dbg_value) \
    X(qln_dbg_watch_set) X(qln_dbg_watch_hit) X(qln_dbg_watch_restart) X(qln_sensor_pin) X(qln_sensor_values) \
    X(qln_pulse_width) X(qln_camera) X(qln_camera_frame) X(qln_camera_info) X(qln_camera_state) X(qln_stepper_set) \
    X(qln_stepper_pos) X(qln_stepper_zero) X(qln_tmc_get) X(qln_sd_card) X(qln_set_drive) X(qln_audio_mute) \
    X(qln_ws2812_get) X(qln_flash_problem)
// clang-format on
