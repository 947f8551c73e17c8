// The host-stack interface that the USB code of the firmware is written against: the calls it makes into the stack
// and the callbacks the stack makes into it. In the simulator the simulated controller serves the calls; on a board
// a real stack would. Firmware thread.
#pragma once

#include <cstdint>

namespace fw {

enum HidProtocol : uint8_t { kHidProtocolNone = 0, kHidProtocolKeyboard = 1, kHidProtocolMouse = 2 };
enum HidReportType : uint8_t { kHidReportInput = 1, kHidReportOutput = 2, kHidReportFeature = 3 };
enum HidMode : uint8_t { kHidBootProtocol = 0, kHidReportProtocol = 1 };

// Results of a transfer, as its completion reports them.
enum class XferResult : uint8_t { Success, Failed, Stalled, Timeout, Invalid, NotSupported };

bool tusb_rhport_init(uint8_t port, const void* init);
void hcd_int_handler(uint8_t port, bool in_isr);
void tuh_task_ext(uint32_t timeout_ms, bool in_isr);
inline void tuh_task()
{
    tuh_task_ext(UINT32_MAX, false);
}

bool tuh_vid_pid_get(uint8_t address, uint16_t* vid, uint16_t* pid);

// HID
uint8_t tuh_hid_interface_protocol(uint8_t address, uint8_t instance);
bool tuh_hid_receive_report(uint8_t address, uint8_t instance);
bool tuh_hid_set_report(uint8_t address, uint8_t instance, uint8_t report_id, uint8_t report_type, void* report,
                        uint16_t length);
bool tuh_hid_get_report(uint8_t address, uint8_t instance, uint8_t report_id, uint8_t report_type, void* report,
                        uint16_t length);
bool tuh_hid_send_ready(uint8_t address, uint8_t instance);
bool tuh_hid_send_report(uint8_t address, uint8_t instance, uint8_t report_id, const void* report, uint16_t length);
bool tuh_hid_set_protocol(uint8_t address, uint8_t instance, uint8_t protocol);
uint8_t tuh_hid_get_protocol(uint8_t address, uint8_t instance);

// CDC serial adapters, by interface index 0 to 3.
struct CdcLineCoding {
    uint32_t bit_rate;
    uint8_t stop_bits; // 0 is one stop bit
    uint8_t parity;    // 0 is none
    uint8_t data_bits;
};
using TransferCallback = void (*)(XferResult result, uintptr_t user_data);
bool tuh_cdc_mounted(uint8_t index);
uint32_t tuh_cdc_read(uint8_t index, void* buffer, uint32_t size);
bool tuh_cdc_read_clear(uint8_t index);
bool tuh_cdc_rx_enable(uint8_t index, bool enable);
bool tuh_cdc_set_baudrate(uint8_t index, uint32_t baud, TransferCallback done, uintptr_t user_data);
bool tuh_cdc_set_control_line_state(uint8_t index, uint16_t state, TransferCallback done, uintptr_t user_data);
bool tuh_cdc_set_line_coding(uint8_t index, const CdcLineCoding* coding, TransferCallback done, uintptr_t user_data);
uint32_t tuh_cdc_write(uint8_t index, const void* buffer, uint32_t size);
uint32_t tuh_cdc_write_available(uint8_t index);
uint32_t tuh_cdc_write_flush(uint8_t index);

// Mass storage, by device address, logical unit 0.
using MscCallback = bool (*)(uint8_t address, XferResult result, uintptr_t user_data);
bool tuh_msc_mounted(uint8_t address);
bool tuh_msc_ready(uint8_t address);
bool tuh_msc_test_unit_ready(uint8_t address, uint8_t lun, MscCallback done, uintptr_t user_data);
uint32_t tuh_msc_get_block_count(uint8_t address, uint8_t lun);
uint32_t tuh_msc_get_block_size(uint8_t address, uint8_t lun);
bool tuh_msc_read10(uint8_t address, uint8_t lun, void* buffer, uint32_t block, uint16_t count, MscCallback done,
                    uintptr_t user_data);
bool tuh_msc_write10(uint8_t address, uint8_t lun, const void* buffer, uint32_t block, uint16_t count, MscCallback done,
                     uintptr_t user_data);

// --- Callbacks: the firmware's side
void tuh_mount_cb(uint8_t address);
void tuh_umount_cb(uint8_t address);
void tuh_hid_mount_cb(uint8_t address, uint8_t instance, const uint8_t* descriptor, uint16_t length);
void tuh_hid_umount_cb(uint8_t address, uint8_t instance);
void tuh_hid_report_received_cb(uint8_t address, uint8_t instance, const uint8_t* report, uint16_t length);
void tuh_hid_set_report_complete_cb(uint8_t address, uint8_t instance, uint8_t report_id, uint8_t report_type,
                                    uint16_t length);
void tuh_hid_get_report_complete_cb(uint8_t address, uint8_t instance, uint8_t report_id, uint8_t report_type,
                                    uint16_t length);
void tuh_cdc_mount_cb(uint8_t index);
void tuh_cdc_umount_cb(uint8_t index);
void tuh_cdc_rx_cb(uint8_t index);
void tuh_cdc_tx_complete_cb(uint8_t index);
void tuh_msc_mount_cb(uint8_t address);
void tuh_msc_umount_cb(uint8_t address);

} // namespace fw
