// The HDMI-USB core with a scripted USB bus in place of the simulated one: a test plugs any device (keyboards, mice,
// pads of every kind, touch screens with their descriptors, serial adapters, drives), hands reports to it and reads
// back what the firmware sent. The linker renames the firmware's calls into the host stack to the wrappers below;
// the firmware's callbacks are called as a real stack would call them, on the firmware thread.
//
// The test's calls only queue commands; the firmware thread carries them out inside its next `tuh_task_ext`.
#include "firmware/usb/usb_host_stack.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace fw;

constexpr int kDevices = 8;
constexpr int kReportSize = 256;
constexpr int kCdcPorts = 4;

struct Device {
    bool plugged;
    uint8_t protocol;
    uint16_t vid, pid;
    uint8_t descriptor[512];
    uint16_t descriptor_length;
    bool wants_report;
    uint8_t hid_mode;
    int sent_count; // output and feature reports that the firmware sent
    uint8_t last_sent[64];
    uint16_t last_sent_length;
    uint8_t last_sent_id;
};

struct Cdc {
    bool plugged;
    bool receiving;
    uint8_t rx[kReportSize];
    int rx_length;
    uint8_t written[kReportSize];
    int written_length;
    uint32_t baud;
};

enum class Kind { Plug, Unplug, Report, CdcPlug, CdcUnplug, CdcData, MscPlug, MscUnplug };

struct Command {
    Kind kind;
    uint8_t address;
    uint8_t protocol;
    uint16_t vid, pid;
    uint8_t bytes[512];
    uint16_t length;
};

// The shared state: the host's thread and the firmware thread meet under this lock, which neither holds while the
// firmware's callbacks run.
std::mutex lock;
std::array<Command, 64> queue;
int queued = 0;
std::array<Device, kDevices> devices{};
std::array<Cdc, kCdcPorts> cdcs{};

// The drive: blocks of the test's own memory, and at most one command at a time, carried out by the next
// `tuh_task_ext` unless the drive has gone silent.
enum class MscCommand { None, UnitReady, Read, Write };
struct Msc {
    bool plugged;
    uint8_t* image;
    uint32_t blocks;
    uint32_t block_size;
    bool silent;
    int refusals; // submits still to be refused, as a busy stack does
    MscCommand pending;
    uint8_t* buffer;
    uint32_t block;
    uint16_t count;
    MscCallback done;
    uintptr_t user_data;
    int transfers; // READ10 and WRITE10 commands carried out
    int largest;   // blocks in the largest of them
};
Msc msc{};

void Queue(const Command& command)
{
    std::lock_guard guard(lock);
    if (queued < int(queue.size()))
        queue[queued++] = command;
}

// Reports wait until the firmware has asked for one.
struct PendingReport {
    uint8_t address;
    uint8_t bytes[kReportSize];
    uint16_t length;
};
std::array<PendingReport, 64> reports;
int report_count = 0;

// A command under way dies with the drive, and nobody hears of it.
void PlugDrive(bool plugged)
{
    std::lock_guard guard(lock);
    msc.plugged = plugged;
    msc.pending = MscCommand::None;
}

void Carry(const Command& c)
{
    switch (c.kind) {
    case Kind::Plug: {
        Device& d = devices[c.address];
        {
            std::lock_guard guard(lock);
            d = {};
            d.plugged = true;
            d.protocol = c.protocol;
            d.vid = c.vid;
            d.pid = c.pid;
            d.descriptor_length = c.length;
            std::memcpy(d.descriptor, c.bytes, c.length);
        }
        tuh_mount_cb(c.address);
        tuh_hid_mount_cb(c.address, 0, d.descriptor_length ? d.descriptor : nullptr, d.descriptor_length);
        break;
    }
    case Kind::Unplug:
        tuh_hid_umount_cb(c.address, 0);
        tuh_umount_cb(c.address);
        {
            std::lock_guard guard(lock);
            devices[c.address].plugged = false;
        }
        break;
    case Kind::Report: {
        std::lock_guard guard(lock);
        if (report_count < int(reports.size())) {
            PendingReport& r = reports[report_count++];
            r.address = c.address;
            r.length = c.length;
            std::memcpy(r.bytes, c.bytes, c.length);
        }
        break;
    }
    case Kind::CdcPlug:
        cdcs[c.address].plugged = true;
        tuh_cdc_mount_cb(c.address);
        break;
    case Kind::CdcUnplug:
        cdcs[c.address].plugged = false;
        tuh_cdc_umount_cb(c.address);
        break;
    case Kind::CdcData: {
        Cdc& port = cdcs[c.address];
        {
            std::lock_guard guard(lock);
            const int n = std::min<int>(c.length, kReportSize - port.rx_length);
            std::memcpy(port.rx + port.rx_length, c.bytes, n);
            port.rx_length += n;
        }
        tuh_cdc_rx_cb(c.address);
        break;
    }
    case Kind::MscPlug:
        PlugDrive(true);
        tuh_msc_mount_cb(c.address);
        break;
    case Kind::MscUnplug:
        PlugDrive(false);
        tuh_msc_umount_cb(c.address);
        break;
    }
}

void DeliverOneReport()
{
    PendingReport report;
    {
        std::lock_guard guard(lock);
        int i = 0;
        while (i < report_count && !devices[reports[i].address].wants_report)
            ++i;
        if (i == report_count)
            return;
        report = reports[i];
        std::copy(reports.begin() + i + 1, reports.begin() + report_count, reports.begin() + i);
        --report_count;
        devices[report.address].wants_report = false;
    }
    tuh_hid_report_received_cb(report.address, 0, report.bytes, report.length);
}

// The command under way, carried out; its callback runs once the drive is free for the next.
void CarryMscCommand(uint8_t address)
{
    Msc command;
    XferResult result = XferResult::Success;
    {
        std::lock_guard guard(lock);
        if (msc.pending == MscCommand::None || msc.silent)
            return;
        command = msc;
        msc.pending = MscCommand::None;
        if (command.pending != MscCommand::UnitReady) {
            const uint64_t offset = uint64_t{command.block} * msc.block_size;
            const uint64_t length = uint64_t{command.count} * msc.block_size;
            if (!msc.image || uint64_t{command.block} + command.count > msc.blocks)
                result = XferResult::Failed;
            else if (command.pending == MscCommand::Read)
                std::memcpy(command.buffer, msc.image + offset, length);
            else
                std::memcpy(msc.image + offset, command.buffer, length);
            ++msc.transfers;
            msc.largest = std::max<int>(msc.largest, command.count);
        }
    }
    command.done(address, result, command.user_data);
}

// Takes a command when the drive is free.
bool SubmitMsc(MscCommand kind, void* buffer, uint32_t block, uint16_t count, MscCallback done, uintptr_t user)
{
    std::lock_guard guard(lock);
    if (!msc.plugged || msc.pending != MscCommand::None)
        return false;
    if (msc.refusals > 0) {
        --msc.refusals;
        return false;
    }
    msc.pending = kind;
    msc.buffer = static_cast<uint8_t*>(buffer);
    msc.block = block;
    msc.count = count;
    msc.done = done;
    msc.user_data = user;
    return true;
}

constinit uint8_t msc_address = 0;

void NoteSent(uint8_t address, uint8_t id, const void* bytes, uint16_t length)
{
    std::lock_guard guard(lock);
    Device& d = devices[address % kDevices];
    ++d.sent_count;
    d.last_sent_id = id;
    d.last_sent_length = std::min<uint16_t>(length, sizeof d.last_sent);
    std::memcpy(d.last_sent, bytes, d.last_sent_length);
}

} // namespace

extern "C" void __wrap__ZN2fw12tuh_task_extEjb(uint32_t, bool)
{
    for (;;) {
        Command command;
        {
            std::lock_guard guard(lock);
            if (queued == 0)
                break;
            command = queue[0];
            std::copy(queue.begin() + 1, queue.begin() + queued, queue.begin());
            --queued;
        }
        if (command.kind == Kind::MscPlug)
            msc_address = command.address;
        Carry(command);
    }
    DeliverOneReport();
    CarryMscCommand(msc_address);
}

extern "C" bool __wrap__ZN2fw15tuh_vid_pid_getEhPtS0_(uint8_t address, uint16_t* vid, uint16_t* pid)
{
    std::lock_guard guard(lock);
    *vid = devices[address % kDevices].vid;
    *pid = devices[address % kDevices].pid;
    return true;
}

extern "C" uint8_t __wrap__ZN2fw26tuh_hid_interface_protocolEhh(uint8_t address, uint8_t)
{
    std::lock_guard guard(lock);
    return devices[address % kDevices].protocol;
}

extern "C" bool __wrap__ZN2fw22tuh_hid_receive_reportEhh(uint8_t address, uint8_t)
{
    std::lock_guard guard(lock);
    devices[address % kDevices].wants_report = true;
    return true;
}

extern "C" bool __wrap__ZN2fw18tuh_hid_set_reportEhhhhPvt(uint8_t address, uint8_t instance, uint8_t id, uint8_t type,
                                                          void* bytes, uint16_t length)
{
    NoteSent(address, id, bytes, length);
    tuh_hid_set_report_complete_cb(address, instance, id, type, length);
    return true;
}

// A feature report comes back as zeros of the asked length.
extern "C" bool __wrap__ZN2fw18tuh_hid_get_reportEhhhhPvt(uint8_t address, uint8_t instance, uint8_t id, uint8_t type,
                                                          void* bytes, uint16_t length)
{
    std::memset(bytes, 0, length);
    tuh_hid_get_report_complete_cb(address, instance, id, type, length);
    return true;
}

extern "C" bool __wrap__ZN2fw18tuh_hid_send_readyEhh(uint8_t, uint8_t)
{
    return true;
}

extern "C" bool __wrap__ZN2fw19tuh_hid_send_reportEhhhPKvt(uint8_t address, uint8_t, uint8_t id, const void* bytes,
                                                           uint16_t length)
{
    NoteSent(address, id, bytes, length);
    return true;
}

extern "C" bool __wrap__ZN2fw20tuh_hid_set_protocolEhhh(uint8_t address, uint8_t, uint8_t mode)
{
    std::lock_guard guard(lock);
    devices[address % kDevices].hid_mode = mode;
    return true;
}

extern "C" uint8_t __wrap__ZN2fw20tuh_hid_get_protocolEhh(uint8_t address, uint8_t)
{
    std::lock_guard guard(lock);
    return devices[address % kDevices].hid_mode;
}

// --- Serial adapters: line settings succeed at once, and writes are collected.

extern "C" bool __wrap__ZN2fw15tuh_cdc_mountedEh(uint8_t index)
{
    return index < kCdcPorts && cdcs[index].plugged;
}

extern "C" uint32_t __wrap__ZN2fw12tuh_cdc_readEhPvj(uint8_t index, void* buffer, uint32_t size)
{
    std::lock_guard guard(lock);
    Cdc& port = cdcs[index % kCdcPorts];
    const int n = std::min<int>(int(size), port.rx_length);
    std::memcpy(buffer, port.rx, n);
    std::memmove(port.rx, port.rx + n, port.rx_length - n);
    port.rx_length -= n;
    return uint32_t(n);
}

extern "C" bool __wrap__ZN2fw18tuh_cdc_read_clearEh(uint8_t index)
{
    std::lock_guard guard(lock);
    cdcs[index % kCdcPorts].rx_length = 0;
    return true;
}

extern "C" bool __wrap__ZN2fw17tuh_cdc_rx_enableEhb(uint8_t index, bool on)
{
    cdcs[index % kCdcPorts].receiving = on;
    return true;
}

extern "C" bool __wrap__ZN2fw23tuh_cdc_set_line_codingEhPKNS_13CdcLineCodingEPFvNS_10XferResultEmEm(
    uint8_t index, const CdcLineCoding* coding, TransferCallback done, uintptr_t user)
{
    cdcs[index % kCdcPorts].baud = coding->bit_rate;
    done(XferResult::Success, user);
    return true;
}

extern "C" bool __wrap__ZN2fw20tuh_cdc_set_baudrateEhjPFvNS_10XferResultEmEm(uint8_t index, uint32_t baud,
                                                                             TransferCallback done, uintptr_t user)
{
    cdcs[index % kCdcPorts].baud = baud;
    done(XferResult::Success, user);
    return true;
}

extern "C" bool __wrap__ZN2fw30tuh_cdc_set_control_line_stateEhtPFvNS_10XferResultEmEm(uint8_t, uint16_t,
                                                                                       TransferCallback done,
                                                                                       uintptr_t user)
{
    done(XferResult::Success, user);
    return true;
}

extern "C" uint32_t __wrap__ZN2fw13tuh_cdc_writeEhPKvj(uint8_t index, const void* buffer, uint32_t size)
{
    std::lock_guard guard(lock);
    Cdc& port = cdcs[index % kCdcPorts];
    const int n = std::min<int>(int(size), kReportSize - port.written_length);
    std::memcpy(port.written + port.written_length, buffer, n);
    port.written_length += n;
    return size;
}

extern "C" uint32_t __wrap__ZN2fw23tuh_cdc_write_availableEh(uint8_t)
{
    return 64;
}

extern "C" uint32_t __wrap__ZN2fw19tuh_cdc_write_flushEh(uint8_t)
{
    return 0;
}

extern "C" bool __wrap__ZN2fw15tuh_msc_mountedEh(uint8_t)
{
    std::lock_guard guard(lock);
    return msc.plugged;
}

extern "C" bool __wrap__ZN2fw13tuh_msc_readyEh(uint8_t)
{
    std::lock_guard guard(lock);
    return msc.plugged && msc.pending == MscCommand::None;
}

extern "C" bool __wrap__ZN2fw23tuh_msc_test_unit_readyEhhPFbhNS_10XferResultEmEm(uint8_t, uint8_t, MscCallback done,
                                                                                 uintptr_t user)
{
    return SubmitMsc(MscCommand::UnitReady, nullptr, 0, 0, done, user);
}

extern "C" uint32_t __wrap__ZN2fw23tuh_msc_get_block_countEhh(uint8_t, uint8_t)
{
    std::lock_guard guard(lock);
    return msc.blocks;
}

extern "C" uint32_t __wrap__ZN2fw22tuh_msc_get_block_sizeEhh(uint8_t, uint8_t)
{
    std::lock_guard guard(lock);
    return msc.block_size;
}

extern "C" bool __wrap__ZN2fw14tuh_msc_read10EhhPvjtPFbhNS_10XferResultEmEm(uint8_t, uint8_t, void* buffer,
                                                                            uint32_t block, uint16_t count,
                                                                            MscCallback done, uintptr_t user)
{
    return SubmitMsc(MscCommand::Read, buffer, block, count, done, user);
}

extern "C" bool __wrap__ZN2fw15tuh_msc_write10EhhPKvjtPFbhNS_10XferResultEmEm(uint8_t, uint8_t, const void* buffer,
                                                                              uint32_t block, uint16_t count,
                                                                              MscCallback done, uintptr_t user)
{
    return SubmitMsc(MscCommand::Write, const_cast<void*>(buffer), block, count, done, user);
}

// --- What the test calls

EXPORT void qln_usbfake_hid(int address, int protocol, int vid, int pid, const uint8_t* descriptor, int length)
{
    Command c{Kind::Plug, uint8_t(address), uint8_t(protocol), uint16_t(vid), uint16_t(pid), {}, uint16_t(length)};
    std::memcpy(c.bytes, descriptor, std::min<size_t>(size_t(length), sizeof c.bytes));
    Queue(c);
}

EXPORT void qln_usbfake_unplug(int address)
{
    Queue({Kind::Unplug, uint8_t(address), 0, 0, 0, {}, 0});
}

EXPORT void qln_usbfake_report(int address, const uint8_t* bytes, int length)
{
    Command c{Kind::Report, uint8_t(address), 0, 0, 0, {}, uint16_t(std::min(length, kReportSize))};
    std::memcpy(c.bytes, bytes, c.length);
    Queue(c);
}

// How many reports the firmware sent the device, with the last one's id and bytes.
EXPORT int qln_usbfake_sent(int address, int* id, uint8_t* bytes, int capacity)
{
    std::lock_guard guard(lock);
    const Device& d = devices[address % kDevices];
    if (id)
        *id = d.last_sent_id;
    if (bytes)
        std::memcpy(bytes, d.last_sent, std::min<int>(capacity, d.last_sent_length));
    return d.sent_count;
}

EXPORT void qln_usbfake_cdc(int index, int plugged)
{
    Queue({plugged ? Kind::CdcPlug : Kind::CdcUnplug, uint8_t(index), 0, 0, 0, {}, 0});
}

EXPORT void qln_usbfake_cdc_data(int index, const uint8_t* bytes, int length)
{
    Command c{Kind::CdcData, uint8_t(index), 0, 0, 0, {}, uint16_t(std::min(length, kReportSize))};
    std::memcpy(c.bytes, bytes, c.length);
    Queue(c);
}

// The bytes that the firmware wrote to the adapter; returns their count. Also the baud rate it set.
EXPORT int qln_usbfake_cdc_written(int index, uint8_t* bytes, int capacity, int* baud)
{
    std::lock_guard guard(lock);
    const Cdc& port = cdcs[index % kCdcPorts];
    if (baud)
        *baud = int(port.baud);
    const int n = std::min(capacity, port.written_length);
    std::memcpy(bytes, port.written, n);
    return n;
}

EXPORT void qln_usbfake_msc(int address, int plugged)
{
    Queue({plugged ? Kind::MscPlug : Kind::MscUnplug, uint8_t(address), 0, 0, 0, {}, 0});
}

// The drive's blocks: the test's memory, which must outlive the drive. Takes effect at once.
EXPORT void qln_usbfake_msc_image(uint8_t* image, int blocks, int block_size)
{
    std::lock_guard guard(lock);
    msc.image = image;
    msc.blocks = uint32_t(blocks);
    msc.block_size = uint32_t(block_size);
}

// A silent drive takes commands and never finishes them; `refusals` submits are refused first.
EXPORT void qln_usbfake_msc_behaviour(int silent, int refusals)
{
    std::lock_guard guard(lock);
    msc.silent = silent != 0;
    msc.refusals = refusals;
}

// The READ10 and WRITE10 commands carried out, and the blocks of the largest.
EXPORT int qln_usbfake_msc_transfers(int* largest)
{
    std::lock_guard guard(lock);
    if (largest)
        *largest = msc.largest;
    return msc.transfers;
}
