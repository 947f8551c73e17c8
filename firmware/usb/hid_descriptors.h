// What the report descriptors of USB mice and touch screens say about their reports, and the decoding that follows
// from it. Pure arithmetic on the caller's buffers: any thread may use it, and tests use it without a core.
#pragma once

#include <cstdint>
#include <span>

namespace fw::usb {

// Bits numbered from bit 0 of byte 0, least significant first; sign-extended when `is_signed` and narrower than 32.
int32_t mouse_field_value(std::span<const uint8_t> report, int bit_offset, int bits, bool is_signed);

// --- Mice

enum MouseKind : uint8_t { kMouseUnknown = 0, kMouseStandard8 = 1, kMouseHighRes12 = 2, kMouseGaming16 = 3 };

struct MouseField {
    bool found;
    uint16_t offset; // bits
    uint8_t size;    // bits; for the buttons, their count
    bool is_signed;
    uint8_t report_id;
};

struct MouseLayout {
    MouseKind kind;
    uint8_t report_length; // bytes, with the id byte
    uint8_t x_bits, y_bits;
    uint8_t buttons;
    bool has_wheel, has_pan;
    uint8_t wheel_byte;
    bool uses_report_ids;
    uint8_t report_id;
    bool valid; // X and Y were found in one report
    uint8_t min_length;
    MouseField button_field, x, y, wheel, pan;
};

MouseKind analyze_mouse_descriptor(std::span<const uint8_t> descriptor, MouseLayout& layout);
MouseKind get_mouse_type(std::span<const uint8_t> descriptor);
const char* MouseKindName(MouseKind kind);

struct MouseMovement {
    int dx, dy, wheel;
    uint8_t buttons;
};
// A report in report protocol, by the layout; false for a report of another id or one too short.
bool DecodeMouseReport(std::span<const uint8_t> report, const MouseLayout& layout, MouseMovement& movement);

// --- Touch screens

struct TouchLayout {
    bool valid; // a multi-touch layout
    bool uses_report_id;
    uint8_t touch_report_id;
    uint16_t report_length; // bytes of one touch report, with the id byte
    uint8_t max_contacts;
    uint16_t count_offset;
    uint8_t count_size;
    uint16_t first_finger_offset;
    uint16_t finger_stride;
    uint16_t tip_offset, in_range_offset;
    uint16_t id_offset;
    uint8_t id_size;
    uint16_t x_offset;
    uint8_t x_size;
    uint16_t y_offset;
    uint8_t y_size;
    uint32_t x_max, y_max;
    bool has_config;
    uint8_t input_mode_report_id;
    uint8_t max_count_report_id;     // usage 0x55
    uint8_t certification_report_id; // usage 0xC5
    bool has_pointer;
    uint8_t pointer_report_id;
    uint16_t pointer_tip_offset, pointer_x_offset, pointer_y_offset;
    uint8_t pointer_x_size, pointer_y_size;
    uint32_t pointer_x_max, pointer_y_max;
    uint16_t pointer_report_length;
};

constexpr int kMaxTouchContacts = 10;

struct TouchContact {
    bool tip, in_range;
    uint16_t x, y; // screen pixels
    uint8_t id;
};

struct TouchContacts {
    uint8_t count;
    TouchContact contacts[kMaxTouchContacts];
};

bool analyze_touch_descriptor(std::span<const uint8_t> descriptor, TouchLayout& layout);

// One complete report, scaled to a screen of this size. Returns whether the layout is valid.
int process_touch_report(std::span<const uint8_t> report, const TouchLayout& layout, TouchContacts& contacts,
                         int screen_width, int screen_height);

// Reports of a touch screen may arrive split over transfers, or several in one: this gathers them into whole ones.
class TouchReassembly {
public:
    static constexpr int kCapacity = 256;

    // Appends a transfer and calls `decode` for every complete report it finishes.
    template <typename Decode>
    void Add(uint8_t address, uint8_t instance, std::span<const uint8_t> transfer, const TouchLayout& layout,
             Decode decode)
    {
        Append(address, instance, transfer);
        while (const int length = NextReportLength(layout)) {
            decode(std::span<const uint8_t>(buffer_, length));
            Consume(length);
        }
        Tidy(layout);
    }

    int Buffered() const { return fill_; }

private:
    void Append(uint8_t address, uint8_t instance, std::span<const uint8_t> transfer);
    int NextReportLength(const TouchLayout& layout); // 0 while no complete report stands at the start
    void Consume(int length);
    void Tidy(const TouchLayout& layout);
    int SelectedLength(const TouchLayout& layout, uint8_t first) const;

    uint8_t buffer_[kCapacity]{};
    int fill_ = 0;
    uint8_t address_ = 0, instance_ = 0;
};

} // namespace fw::usb
