// What the USB host of the USB-host editions offers the rest of the firmware. The other editions have no such code:
// call these only in an `if constexpr` on `kEdition.has_usb_host` (or the narrower flags for the drive and the
// on-screen keyboard). Firmware thread, except where said.
#pragma once

#include <cstdint>

#include "firmware/interpreter/text.h"
#include "firmware/sim/drives/disk.h"
#include "firmware/system/interrupts/interrupts.h"

namespace fw {

// At start-up: the HID slots, the controller and the bus, then `USBenabled`.
void StartUsbHost();
// Each millisecond, on the tick: the key repeat timer and the slots' poll counters.
void TickUsbHost();
// Between statements, from two seconds after boot: the host stack, the HID poll, the sounds and the fault report.
void PollUsbHost();
// Stops the keyboard's auto-repeat and forgets the held keys; for every routine that flushes keyboard input.
void ClearUsbKeyRepeat();
// One step of the host stack for a wait that needs a device's answer; nothing in the first two seconds, in which no
// device is announced.
void RunUsbHostStack();

// KX.INFO(USB n), (USB VID n), (USB PID n): the rows of KX.INFO.
void UsbDeviceInfo(Text text);
void UsbVidInfo(Text text);
void UsbPidInfo(Text text);

// DEVICE(GAMEPAD n, RAW); false for any other key.
bool ReturnRawGamepadReport(Text arguments);
// MOUSE in the USB-host editions, which have no PS/2 mouse.
void UsbMouseCommand();

// KEYDOWN(n) of these editions.
int UsbKeyDown(int which);

// The exports behind qln_usb_key, qln_usb_mouse and qln_usb_pad. Host thread; they only store.
int SimulatedUsbKey(int character);
void SimulatedUsbMouse(int kind, int x, int y, int buttons, int wheel);
void SimulatedUsbPad(int channel, int kind, int lx, int ly, int rx, int ry, int l2, int r2, int buttons);

// OPTION LIST's lines of the USB options.
void ListUsbOptions();

// --- USB serial ports COM3 to COM6

bool IsUsbSerialPort(int port);
void UsbSerialOpen(int port, int baud, int rx_size, InterruptRoutine routine, int level);
void UsbSerialClose(int port);
int UsbSerialPutchar(int port, uint8_t byte);
int UsbSerialGetchar(int port);
int UsbSerialRxStatus(int port);
int UsbSerialTxStatus(int port);
InterruptRoutine UsbSerialInterruptDue();
bool UsbSerialInterruptPolled(); // an open port has a routine

// --- Drive C:, in the RP2350 editions

bool usb_msc_is_mounted();

// Disk 1 of sim/drives/disk.h: the drive's sectors.
uint8_t UsbDiskInitialize();
uint8_t UsbDiskStatus();
DRESULT UsbDiskRead(uint8_t* data, uint32_t sector, uint32_t count);
DRESULT UsbDiskWrite(const uint8_t* data, uint32_t sector, uint32_t count);
DRESULT UsbDiskIoctl(DiskRequest request, void* answer);
// After a disk error: the next access starts the drive afresh.
void UsbDiskFailed();

// Called when C: is the drive of an operation: mounts it unless it is, and selects its volume. A drive that cannot
// be mounted makes A: current and is a file error ("USB drive not found" when there is none); the result is false
// when those do not abort.
bool InitUSBDrive();
bool IsUsbDriveMounted();
// 3 when the USB wording of the file-system messages applies to the file number (0 for none), else 2.
int FatFsErrorType(int fnbr);
// "A:", "B:" or "C:" for file system 0, 1 or 2.
const char* filesystem_drive_prefix(int fs);
// Every 500 ms, from the USB poll.
void CheckUsbDrive();
// FLASH UF2 file$
void FlashUf2(Text arguments);

// --- The on-screen keyboard, in the video editions of the RP2350

void OSK_OnPromptIdle();
void OSK_OnRunStart();
void OSK_SetProgramActive(bool on);
void OSK_HandleTouchDown(int x, int y);
bool OSK_HandleTouchUp();
void OSK_PollFinger2();
bool OSK_IsActive();
bool OSK_Covers(int y); // the strip reaches down from above this row
bool OSK_IsProgramActive();
bool OSK_IsUserDisabled();
void OSK_DrawAll();
void OSK_DropState();
void OSK_Invalidate();

} // namespace fw
