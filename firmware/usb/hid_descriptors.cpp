/*
 * Turns HID report descriptors into flat layouts of bit offsets and sizes, then decodes mouse and
 * touch reports by them. ItemReader yields the short items, which the two analyzers fold into
 * running state: global items persist, local usages gather until a main item consumes them, and
 * input items advance a bit position. Analysis must come first, since the decoders take their
 * offsets from its layout. TouchReassembly joins transfers by the lengths in a touch layout. Field
 * offsets leave out the report id byte, which the decoders strip first, while the report lengths
 * include it.
 */
#include "firmware/usb/hid_descriptors.h"

#include <algorithm>
#include <cstring>

namespace fw::usb {

namespace {

// These enumerators equal the raw type and tag bits of an item's prefix byte, so parsed items are
// compared with them directly.
enum ItemType : uint8_t { kMain = 0, kGlobal = 1, kLocal = 2 };
enum MainTag : uint8_t { kInput = 8, kOutput = 9, kCollection = 10, kFeature = 11, kEndCollection = 12 };
enum GlobalTag : uint8_t {
    kUsagePage = 0,
    kLogicalMinimum = 1,
    kLogicalMaximum = 2,
    kReportSize = 7,
    kReportId = 8,
    kReportCount = 9,
};
enum LocalTag : uint8_t { kUsage = 0, kUsageMinimum = 1 };

constexpr uint16_t kGenericDesktop = 0x01, kButtonPage = 0x09, kConsumerPage = 0x0C, kDigitizers = 0x0D;
constexpr uint16_t kUsageX = 0x30, kUsageY = 0x31, kUsageWheel = 0x38, kUsageAcPan = 0x238;
constexpr uint16_t kUsagePointer = 0x01, kUsageMouse = 0x02;
constexpr uint16_t kTouchScreen = 0x04, kDeviceConfiguration = 0x0E, kFinger = 0x22, kTipSwitch = 0x42, kInRange = 0x32,
                   kContactId = 0x51, kContactCount = 0x54, kContactCountMaximum = 0x55, kCertification = 0xC5;

constexpr uint8_t kInputConstant = 0x01, kInputRelative = 0x04;

// One short item; long items are stepped over by the reader.
struct Item {
    uint8_t type, tag;
    // Both readings of the same data are kept, because the tag decides which one applies: a
    // one-byte 0x81 is 129 here and -127 in signed_value.
    uint32_t value; // unsigned
    int32_t signed_value;
    // Data bytes: 0, 1, 2 or 4. Usages needs it, since a four-byte usage carries its own page.
    int size;
};

// Walks the short items of a descriptor.
class ItemReader {
public:
    explicit ItemReader(std::span<const uint8_t> descriptor) : d_(descriptor) {}

    bool Next(Item& item)
    {
        while (at_ < d_.size()) {
            const uint8_t prefix = d_[at_];
            if (prefix == 0xFE) { // a long item: its size, its tag, its data
                if (at_ + 1 >= d_.size())
                    return false;
                // The 3 covers the prefix, the size byte and the tag byte, so a long item with 5
                // data bytes moves on by 8. A jump past the end just ends the loop.
                at_ += 3 + d_[at_ + 1];
                continue;
            }
            static constexpr int kSizes[] = {0, 1, 2, 4};
            const int size = kSizes[prefix & 3];
            // A truncated last item ends the walk, so its missing data is never read.
            if (at_ + 1 + size > d_.size())
                return false;
            uint32_t value = 0;
            for (int i = 0; i < size; ++i)
                value |= uint32_t(d_[at_ + 1 + i]) << (8 * i);
            // Prefix 0x26, for example, splits into size 2, type 1 (global) and tag 2 (logical
            // maximum).
            item.type = prefix >> 2 & 3;
            item.tag = prefix >> 4;
            item.size = size;
            item.value = value;
            item.signed_value = size == 1 ? int8_t(value) : size == 2 ? int16_t(value) : int32_t(value);
            at_ += 1 + size;
            return true;
        }
        return false;
    }

private:
    std::span<const uint8_t> d_;
    size_t at_ = 0;
};

// The local usages that the next main item consumes.
struct Usages {
    static constexpr int kKept = 8;
    uint32_t list[kKept]; // page << 16 | usage
    int count = 0;
    bool range = false;
    uint32_t minimum = 0;

    void Add(const Item& item, uint16_t page)
    {
        // The page in force when the usage is read becomes its upper half: 0x30 under page 0x01 is
        // stored as 0x00010030. Usages past the eighth are not kept.
        if (count < kKept)
            list[count++] = item.size == 4 ? item.value : uint32_t(page) << 16 | item.value;
    }
    void StartRange(const Item& item, uint16_t page)
    {
        range = true;
        minimum = item.size == 4 ? item.value : uint32_t(page) << 16 | item.value;
    }
    // Of the j-th field of the next main item; 0 for none.
    uint32_t Of(int j) const
    {
        // A range takes precedence over listed usages. No upper end is stored; the main item's
        // field count limits j. A minimum of 0x00090001 gives 0x00090003 for j = 2.
        if (range)
            return minimum + j;
        if (count == 0)
            return 0;
        // The last usage covers all remaining fields: X and Y listed for three fields give X, Y,
        // Y.
        return list[std::min(j, count - 1)];
    }
    void Clear()
    {
        // The minimum can stay as it is, because it is read only while range is set.
        count = 0;
        range = false;
    }
};

constexpr uint32_t Usage(uint16_t page, uint16_t usage)
{
    return uint32_t(page) << 16 | usage;
}

constexpr int Bytes(int bits)
{
    // Rounds up, so 9 bits take 2 bytes.
    return (bits + 7) / 8;
}

// The running bit length of each report id that a mouse descriptor has named so far.
struct ReportBits {
    static constexpr int kIds = 8;
    uint8_t ids[kIds];
    uint32_t bits[kIds];
    int count = 0;

    uint32_t Get(uint8_t id) const
    {
        for (int i = 0; i < count; ++i) {
            if (ids[i] == id)
                return bits[i];
        }
        // An id without an entry starts at bit 0.
        return 0;
    }
    void Set(uint8_t id, uint32_t value)
    {
        for (int i = 0; i < count; ++i) {
            if (ids[i] == id) {
                bits[i] = value;
                return;
            }
        }
        if (count < kIds) {
            ids[count] = id;
            bits[count++] = value;
        }
    }
};

// Keeps the bit length reached for a report id, when the descriptor moves on to another.
void mouse_rbits_set(ReportBits& bits, uint8_t id, uint32_t position)
{
    bits.Set(id, position);
}

void Record(MouseField& field, uint32_t offset, int size, bool is_signed, uint8_t id)
{
    // The first match wins, so a second X further on in the descriptor cannot displace the one
    // already recorded.
    if (field.found)
        return;
    field = {true, uint16_t(offset), uint8_t(size), is_signed, id};
}

uint32_t Scale(uint32_t raw, uint32_t maximum, int screen)
{
    // Without a maximum or a screen there is nothing to scale by, so the raw value passes through
    // and the division by zero is avoided.
    if (maximum == 0 || screen <= 0)
        return raw;
    // The product is formed in 64 bits so that it cannot overflow. For a maximum of 4095 on 800
    // pixels, raw 2048 gives 400, and raw 4095 gives 800, which the next line clamps to 799, the
    // last pixel.
    const uint32_t scaled = uint32_t(uint64_t(screen) * std::min(raw, maximum) / maximum);
    return std::min<uint32_t>(scaled, screen - 1);
}

} // namespace

int32_t mouse_field_value(std::span<const uint8_t> report, int bit_offset, int bits, bool is_signed)
{
    if (bits <= 0 || bits > 32)
        return 0;
    uint32_t value = 0;
    for (int i = 0; i < bits; ++i) {
        const int bit = bit_offset + i;
        // Bits past the end of the report read as 0, so a short report never causes a read outside
        // the buffer.
        if (bit / 8 < int(report.size()) && (report[bit / 8] >> (bit % 8) & 1))
            value |= 1u << i;
    }
    // Fills the upper bits with the sign: 12 bits of 0xFFE become 0xFFFFFFFE, which is -2. The
    // test for fewer than 32 bits is needed because shifting by the full width is undefined.
    if (is_signed && bits < 32 && (value >> (bits - 1) & 1))
        value |= ~0u << bits;
    return int32_t(value);
}

// --- Mice

MouseKind analyze_mouse_descriptor(std::span<const uint8_t> descriptor, MouseLayout& layout)
{
    layout = {};
    ItemReader reader(descriptor);
    Usages usages;
    ReportBits report_bits;
    uint16_t page = 0;
    int size = 0, count = 0;
    bool is_signed = false;
    uint8_t id = 0;
    uint32_t position = 0;
    Item item;
    while (reader.Next(item)) {
        if (item.type == kGlobal) {
            switch (item.tag) {
            case kUsagePage: page = uint16_t(item.value); break;
            case kLogicalMinimum: is_signed = item.signed_value < 0; break;
            case kReportSize: size = int(item.value); break;
            case kReportCount: count = int(item.value); break;
            case kReportId:
                // The old id's position is saved before id changes, so that a descriptor can
                // return to a report. If id 1 stopped at bit 24 and id 2 comes between, the next
                // fields of id 1 continue at 24.
                mouse_rbits_set(report_bits, id, position);
                id = uint8_t(item.value);
                position = report_bits.Get(id);
                layout.uses_report_ids = true;
                break;
            default: break;
            }
        } else if (item.type == kLocal) {
            if (item.tag == kUsage)
                usages.Add(item, page);
            else if (item.tag == kUsageMinimum)
                usages.StartRange(item, page);
        } else if (item.type == kMain) {
            if (item.tag == kInput) {
                // Constant input is padding: it yields no field, but it still advances the
                // position below, or every later offset would be too low.
                if (size && count && !(item.value & kInputConstant)) {
                    for (int j = 0; j < count; ++j) {
                        const uint32_t usage = usages.Of(j);
                        const uint32_t at = position + j * size;
                        // The axes are recorded one by one, but the buttons become one field. The
                        // first one-bit button fixes its offset, and the fields left in this item,
                        // at most 8, fix its width: 5 buttons starting at j = 0 give a 5-bit
                        // field.
                        if (usage == Usage(kGenericDesktop, kUsageX))
                            Record(layout.x, at, size, is_signed, id);
                        else if (usage == Usage(kGenericDesktop, kUsageY))
                            Record(layout.y, at, size, is_signed, id);
                        else if (usage == Usage(kGenericDesktop, kUsageWheel))
                            Record(layout.wheel, at, size, is_signed, id);
                        else if (usage == Usage(kConsumerPage, kUsageAcPan))
                            Record(layout.pan, at, size, is_signed, id);
                        else if (usage >> 16 == kButtonPage && size == 1 && !layout.button_field.found)
                            Record(layout.button_field, at, std::min(count - j, 8), false, id);
                    }
                }
                // Output and feature items do not move the position, because they belong to
                // reports of their own.
                position += size * count;
            }
            // Every main item clears the usages, collections included; otherwise the usage that
            // names a collection would be taken for the first field inside it.
            usages.Clear();
        }
    }
    // The last id has no following id item to save its length, and report_length is computed from
    // it below.
    mouse_rbits_set(report_bits, id, position);

    // Both axes must share an id, because DecodeMouseReport reads them from a single report.
    layout.valid = layout.x.found && layout.y.found && layout.x.report_id == layout.y.report_id;
    if (!layout.valid)
        return layout.kind = kMouseUnknown;
    const uint8_t report = layout.x.report_id;
    // Fields of other reports are dropped: their offsets count from the start of a different
    // report and would pick unrelated bits from the one that holds X and Y.
    for (MouseField* field : {&layout.wheel, &layout.pan, &layout.button_field}) {
        if (field->found && field->report_id != report)
            *field = {};
    }
    layout.report_id = report;
    layout.x_bits = layout.x.size;
    layout.y_bits = layout.y.size;
    layout.buttons = layout.button_field.found ? layout.button_field.size : 0;
    layout.has_wheel = layout.wheel.found;
    layout.has_pan = layout.pan.found;
    // This is 0 without a wheel too, so has_wheel must be checked first. The id byte is not
    // counted.
    layout.wheel_byte = uint8_t(layout.wheel.offset / 8);
    int end = 0;
    for (const MouseField* field : {&layout.x, &layout.y, &layout.wheel, &layout.pan, &layout.button_field}) {
        if (field->found)
            end = std::max(end, field->offset + field->size);
    }
    // Counts only as far as the last decoded field and without the id byte, because the decoder
    // compares it after stripping that byte. A last field that ends at bit 30 needs 4 bytes.
    layout.min_length = uint8_t(Bytes(end));
    layout.report_length = uint8_t(Bytes(int(report_bits.Get(report))) + (layout.uses_report_ids ? 1 : 0));
    const int x = layout.x_bits, y = layout.y_bits;
    // The kind is only a label for equal axis widths. A mouse with 12-bit X and 8-bit Y is
    // kMouseUnknown, yet its layout stays valid and can still be decoded.
    layout.kind = x == 8 && y == 8     ? kMouseStandard8
                  : x == 12 && y == 12 ? kMouseHighRes12
                  : x == 16 && y == 16 ? kMouseGaming16
                                       : kMouseUnknown;
    return layout.kind;
}

MouseKind get_mouse_type(std::span<const uint8_t> descriptor)
{
    if (descriptor.empty())
        return kMouseUnknown;
    MouseLayout scratch;
    return analyze_mouse_descriptor(descriptor, scratch);
}

const char* MouseKindName(MouseKind kind)
{
    // Indexed by MouseKind, so the order must follow that enum; a value beyond it falls back to
    // the first name.
    static constexpr const char* kNames[] = {"Unknown", "Standard 8-bit", "High-res 12-bit", "Gaming 16-bit"};
    return kNames[kind <= kMouseGaming16 ? kind : 0];
}

bool DecodeMouseReport(std::span<const uint8_t> report, const MouseLayout& layout, MouseMovement& movement)
{
    // Both checks come before any store, so a false return leaves movement untouched.
    if (layout.uses_report_ids) {
        if (report.empty() || report[0] != layout.report_id)
            return false;
        report = report.subspan(1);
    }
    if (report.size() < layout.min_length)
        return false;
    const auto value = [&](const MouseField& f) {
        return f.found ? mouse_field_value(report, f.offset, f.size, f.is_signed) : 0;
    };
    movement.buttons = uint8_t(layout.button_field.found ? mouse_field_value(report, layout.button_field.offset,
                                                                             layout.button_field.size, false)
                                                         : 0);
    movement.dx = value(layout.x);
    movement.dy = value(layout.y);
    movement.wheel = int8_t(value(layout.wheel));
    return true;
}

// --- Touch screens

bool analyze_touch_descriptor(std::span<const uint8_t> descriptor, TouchLayout& layout)
{
    layout = {};
    ItemReader reader(descriptor);
    Usages usages;
    uint16_t page = 0;
    uint32_t logical_max = 0;
    int size = 0, count = 0;
    uint8_t id = 0;
    uint32_t position = 0;

    bool touch_screen = false;
    int depth = 0;
    // The depth at which each kind of collection was opened, or -1 while none is open.
    int pointer_depth = -1, config_depth = -1, finger_depth = -1;
    bool first_finger_seen = false, in_first_finger = false;
    uint8_t finger_id = 0;
    uint32_t finger_start = 0;
    bool pointer_tip_found = false;
    uint16_t pointer_id_seen = 0;

    Item item;
    while (reader.Next(item)) {
        if (item.type == kGlobal) {
            switch (item.tag) {
            case kUsagePage: page = uint16_t(item.value); break;
            case kLogicalMaximum: logical_max = item.size == 4 ? item.value : uint32_t(item.signed_value); break;
            case kReportSize: size = int(item.value); break;
            case kReportCount: count = int(item.value); break;
            case kReportId:
                layout.uses_report_id = true;
                id = uint8_t(item.value);
                position = 0;
                break;
            default: break;
            }
            continue;
        }
        if (item.type == kLocal) {
            if (item.tag == kUsage)
                usages.Add(item, page);
            else if (item.tag == kUsageMinimum)
                usages.StartRange(item, page);
            continue;
        }
        if (item.type != kMain)
            continue;
        switch (item.tag) {
        case kCollection: {
            const uint32_t usage = usages.Of(0);
            // Only a top-level touch screen collection counts, and without one the layout never
            // becomes valid.
            if (depth == 0 && usage == Usage(kDigitizers, kTouchScreen))
                touch_screen = true;
            if (depth == 0 &&
                (usage == Usage(kGenericDesktop, kUsagePointer) || usage == Usage(kGenericDesktop, kUsageMouse)))
                pointer_depth = depth;
            if (usage == Usage(kDigitizers, kDeviceConfiguration)) {
                layout.has_config = true;
                config_depth = depth;
            }
            if (usage == Usage(kDigitizers, kFinger) && finger_depth < 0) {
                // The first finger collection is the template for all fingers. Its fields are
                // recorded below, while later fingers under the same report id only raise
                // max_contacts. A finger collection nested in another is ignored, because
                // finger_depth is then already set.
                if (!first_finger_seen) {
                    first_finger_seen = in_first_finger = true;
                    finger_id = id;
                    finger_start = position;
                    layout.touch_report_id = id;
                    layout.first_finger_offset = uint16_t(position);
                }
                if (id == finger_id)
                    ++layout.max_contacts;
                finger_depth = depth;
            }
            ++depth;
            break;
        }
        case kEndCollection:
            // Lowered before the comparisons, so that it matches the value stored at opening: a
            // finger opened at depth 1 stores 1, raises the depth to 2, and its end brings it back
            // to 1.
            --depth;
            if (depth == finger_depth) {
                // The length of the first finger is the distance between fingers: one that runs
                // from bit 8 to bit 48 gives a stride of 40. The decoder relies on all fingers
                // having this same length.
                if (in_first_finger)
                    layout.finger_stride = uint16_t(position - finger_start);
                in_first_finger = false;
                finger_depth = -1;
            }
            if (depth == pointer_depth)
                pointer_depth = -1;
            if (depth == config_depth)
                config_depth = -1;
            break;
        case kInput:
            for (int j = 0; j < count && size; ++j) {
                const uint32_t usage = usages.Of(j);
                const uint32_t at = position + j * size;
                if (in_first_finger && id == finger_id) {
                    // Relative to the finger's start, so that the decoder can apply it to any
                    // finger by adding a multiple of the stride. For X and Y a nonzero size marks
                    // the field as found, and the first one wins.
                    const uint16_t within = uint16_t(at - finger_start);
                    if (usage == Usage(kDigitizers, kTipSwitch)) {
                        layout.tip_offset = within;
                    } else if (usage == Usage(kDigitizers, kInRange)) {
                        layout.in_range_offset = within;
                    } else if (usage == Usage(kDigitizers, kContactId)) {
                        layout.id_offset = within;
                        layout.id_size = uint8_t(size);
                    } else if (usage == Usage(kGenericDesktop, kUsageX) && !layout.x_size) {
                        layout.x_offset = within;
                        layout.x_size = uint8_t(size);
                        layout.x_max = logical_max;
                    } else if (usage == Usage(kGenericDesktop, kUsageY) && !layout.y_size) {
                        layout.y_offset = within;
                        layout.y_size = uint8_t(size);
                        layout.y_max = logical_max;
                    }
                } else if (finger_depth < 0 && usage == Usage(kDigitizers, kContactCount)) {
                    // Unlike the finger fields, this offset counts from the start of the report,
                    // since the count is shared by all fingers.
                    layout.count_offset = uint16_t(at);
                    layout.count_size = uint8_t(size);
                }
                if (pointer_depth >= 0) {
                    // Relative axes report motion, which cannot be scaled to a screen position, so
                    // an ordinary mouse collection yields no pointer here.
                    const bool absolute = !(item.value & kInputRelative);
                    if (usage >> 16 == kButtonPage && !pointer_tip_found) {
                        pointer_tip_found = true;
                        layout.pointer_tip_offset = uint16_t(at);
                        // Kept apart from pointer_report_id, which comes from X, so that the two
                        // can be compared at the end.
                        pointer_id_seen = id;
                    } else if (absolute && usage == Usage(kGenericDesktop, kUsageX) && !layout.pointer_x_size) {
                        layout.pointer_x_offset = uint16_t(at);
                        layout.pointer_x_size = uint8_t(size);
                        layout.pointer_x_max = logical_max;
                        layout.pointer_report_id = id;
                    } else if (absolute && usage == Usage(kGenericDesktop, kUsageY) && !layout.pointer_y_size) {
                        layout.pointer_y_offset = uint16_t(at);
                        layout.pointer_y_size = uint8_t(size);
                        layout.pointer_y_max = logical_max;
                    }
                }
            }
            position += size * count;
            break;
        case kFeature: {
            // Feature items contribute only the ids of their reports. They leave the position
            // alone, since it measures input reports.
            const uint32_t usage = usages.Of(0);
            if (config_depth >= 0)
                layout.input_mode_report_id = id;
            if (usage == Usage(kDigitizers, kContactCountMaximum))
                layout.max_count_report_id = id;
            if (usage == Usage(kDigitizers, kCertification) || usage == Usage(0xFF00, kCertification))
                layout.certification_report_id = id;
            break;
        }
        default: break;
        }
        usages.Clear();
    }

    const int extra = layout.uses_report_id ? 1 : 0;
    // With 10 fingers of 40 bits from bit 0, the fingers end at bit 400. An 8-bit count after them
    // ends at 408, which makes 51 bytes, or 52 with the id byte.
    const int finger_end = layout.max_contacts * layout.finger_stride + layout.first_finger_offset;
    layout.report_length = uint16_t(Bytes(std::max(finger_end, layout.count_offset + layout.count_size)) + extra);
    layout.valid = touch_screen && layout.x_size && layout.y_size;
    // Where ids are used, the pointer needs one of its own, because process_touch_report tells the
    // two kinds of report apart by id alone.
    const bool own_pointer_id = !layout.uses_report_id || layout.pointer_report_id != layout.touch_report_id;
    // The tip and X must share an id, since they are read from one report. A maximum of 0 is
    // refused because Scale would then return raw units instead of pixels.
    layout.has_pointer = own_pointer_id && pointer_tip_found && pointer_id_seen == layout.pointer_report_id &&
                         layout.pointer_x_size && layout.pointer_y_size && layout.pointer_x_max > 0 &&
                         layout.pointer_y_max > 0;
    if (layout.has_pointer) {
        const int end = std::max({layout.pointer_x_offset + layout.pointer_x_size,
                                  layout.pointer_y_offset + layout.pointer_y_size, layout.pointer_tip_offset + 1});
        layout.pointer_report_length = uint16_t(Bytes(end) + extra);
    }
    return layout.valid;
}

int process_touch_report(std::span<const uint8_t> report, const TouchLayout& layout, TouchContacts& contacts,
                         int screen_width, int screen_height)
{
    // Cleared ahead of the early returns, so a foreign or short report leaves no contacts. The
    // return value does not tell the difference: it gives the layout's validity either way.
    contacts.count = 0;
    // Both helpers capture report by reference, so they follow it when the id byte is stripped
    // below.
    const auto field = [&](int offset, int bits) { return uint32_t(mouse_field_value(report, offset, bits, false)); };
    const auto holds = [&](int end_bit) { return Bytes(end_bit) <= int(report.size()); };
    if (layout.uses_report_id) {
        if (report.empty())
            return layout.valid;
        const uint8_t id = report[0];
        report = report.subspan(1);
        // Handled before the touch id is checked, and without requiring layout.valid, so a screen
        // that offers only a pointer still gives a contact.
        if (layout.has_pointer && id == layout.pointer_report_id) {
            const int end = std::max({layout.pointer_x_offset + layout.pointer_x_size,
                                      layout.pointer_y_offset + layout.pointer_y_size, layout.pointer_tip_offset + 1});
            if (!holds(end))
                return layout.valid;
            TouchContact& c = contacts.contacts[0];
            c.tip = c.in_range = field(layout.pointer_tip_offset, 1);
            c.x = uint16_t(
                Scale(field(layout.pointer_x_offset, layout.pointer_x_size), layout.pointer_x_max, screen_width));
            c.y = uint16_t(
                Scale(field(layout.pointer_y_offset, layout.pointer_y_size), layout.pointer_y_max, screen_height));
            c.id = 0;
            // Slot 0 is filled even when the tip is up, but the count is then 0, so readers must
            // go by the count.
            contacts.count = c.tip ? 1 : 0;
            return layout.valid;
        }
        if (id != layout.touch_report_id)
            return layout.valid;
    }
    // Only the end of the count field has to be present. Finger bits past the end of the report
    // read as 0, so a finger that lies wholly beyond it has no tip and is skipped.
    if (!layout.valid || !holds(layout.count_offset + layout.count_size))
        return layout.valid;
    const int announced = int(field(layout.count_offset, layout.count_size));
    // The device's own number is not enough: it is also limited by the fingers described and by
    // the array. If 12 are announced and 5 described, 5 are read.
    const int fingers = std::min({announced, int(layout.max_contacts), kMaxTouchContacts});
    for (int i = 0; i < fingers; ++i) {
        const int base = layout.first_finger_offset + i * layout.finger_stride;
        if (!field(base + layout.tip_offset, 1))
            continue;
        // Contacts are packed: if fingers 0 and 2 are down, they fill slots 0 and 1. A finger must
        // therefore be followed by its id, not by its slot.
        TouchContact& c = contacts.contacts[contacts.count++];
        c.tip = true;
        c.in_range = field(base + layout.in_range_offset, 1);
        // Only the low 8 bits of a wider contact id are read, as many as the id member holds.
        c.id = uint8_t(field(base + layout.id_offset, std::min<int>(layout.id_size, 8)));
        c.x = uint16_t(Scale(field(base + layout.x_offset, layout.x_size), layout.x_max, screen_width));
        c.y = uint16_t(Scale(field(base + layout.y_offset, layout.y_size), layout.y_max, screen_height));
    }
    return layout.valid;
}

// --- Reassembly

void TouchReassembly::Append(uint8_t address, uint8_t instance, std::span<const uint8_t> transfer)
{
    // There is one buffer for all sources, so a transfer from another address or instance discards
    // the unfinished report of the previous one.
    if (address != address_ || instance != instance_) {
        address_ = address;
        instance_ = instance;
        fill_ = 0;
    } else if (fill_ + int(transfer.size()) > kCapacity) {
        // Old bytes give way to the new transfer: with 200 buffered, 64 more would make 264, over
        // the 256 available, so the 200 are dropped.
        fill_ = 0;
    }
    // A single transfer larger than the buffer is cut to the capacity.
    const int length = std::min<int>(int(transfer.size()), kCapacity - fill_);
    std::memcpy(buffer_ + fill_, transfer.data(), length);
    fill_ += length;
}

int TouchReassembly::SelectedLength(const TouchLayout& layout, uint8_t first) const
{
    // Without ids the first byte is ordinary data and all reports have one length. With ids, 0
    // means that this byte starts no known report.
    if (!layout.uses_report_id)
        return layout.report_length;
    if (first == layout.touch_report_id && layout.valid)
        return layout.report_length;
    if (layout.has_pointer && first == layout.pointer_report_id)
        return layout.pointer_report_length;
    return 0;
}

int TouchReassembly::NextReportLength(const TouchLayout& layout)
{
    while (fill_ > 0) {
        const int length = SelectedLength(layout, buffer_[0]);
        // Finds the start of a report again by dropping one byte at a time until a known id leads
        // or the buffer is empty.
        if (length == 0) {
            Consume(1);
            continue;
        }
        // 0 ends the loop in Add and leaves the partial report in place for the next transfer to
        // complete.
        return fill_ >= length ? length : 0;
    }
    return 0;
}

void TouchReassembly::Consume(int length)
{
    // The ranges may overlap, hence memmove. The length must not exceed fill_; NextReportLength
    // ensures this both for the single bytes it drops and for the lengths it returns to Add.
    std::memmove(buffer_, buffer_ + length, fill_ - length);
    fill_ -= length;
}

void TouchReassembly::Tidy(const TouchLayout& layout)
{
    if (fill_ == 0)
        return;
    const int length = SelectedLength(layout, buffer_[0]);
    if (length == 0 || fill_ >= std::max(length, 64))
        fill_ = 0;
}

} // namespace fw::usb
