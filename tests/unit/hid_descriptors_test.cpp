// What the report descriptors of USB mice and touch screens say, and the reports decoded by them.
#include <gtest/gtest.h>

#include "firmware/usb/hid_descriptors.h"
#include "tests/support/touch_screen_reports.h"

#include <vector>

namespace fw::usb {
namespace {

// A boot-style wheel mouse: three buttons, padding, then X, Y and wheel as signed bytes.
const std::vector<uint8_t> kWheelMouse = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x09, 0x01, 0xA1, 0x00, 0x05, 0x09, 0x19, 0x01, 0x29, 0x03, 0x15, 0x00,
    0x25, 0x01, 0x95, 0x03, 0x75, 0x01, 0x81, 0x02, 0x95, 0x01, 0x75, 0x05, 0x81, 0x01, 0x05, 0x01, 0x09, 0x30,
    0x09, 0x31, 0x09, 0x38, 0x15, 0x81, 0x25, 0x7F, 0x75, 0x08, 0x95, 0x03, 0x81, 0x06, 0xC0, 0xC0,
};

// A gaming mouse with report id 2: five buttons, 16-bit X and Y, an 8-bit wheel.
const std::vector<uint8_t> kGamingMouse = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x02, 0x09, 0x01, 0xA1, 0x00, 0x05, 0x09, 0x19, 0x01, 0x29,
    0x05, 0x15, 0x00, 0x25, 0x01, 0x95, 0x05, 0x75, 0x01, 0x81, 0x02, 0x95, 0x03, 0x75, 0x01, 0x81, 0x01,
    0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x16, 0x01, 0x80, 0x26, 0xFF, 0x7F, 0x75, 0x10, 0x95, 0x02, 0x81,
    0x06, 0x09, 0x38, 0x15, 0x81, 0x25, 0x7F, 0x75, 0x08, 0x95, 0x01, 0x81, 0x06, 0xC0, 0xC0,
};

// The offsets follow from the descriptor. Three button bits and five of padding fill byte 0, so X
// starts at bit 8, Y at bit 16 and the wheel at bit 24, which is byte 3 of a four-byte report.
TEST(MouseDescriptor, FindsTheFieldsOfABootStyleMouse)
{
    MouseLayout layout;
    EXPECT_EQ(analyze_mouse_descriptor(kWheelMouse, layout), kMouseStandard8);
    EXPECT_TRUE(layout.valid);
    EXPECT_EQ(layout.buttons, 3);
    EXPECT_EQ(layout.x.offset, 8);
    EXPECT_TRUE(layout.x.is_signed);
    EXPECT_TRUE(layout.has_wheel);
    EXPECT_EQ(layout.wheel_byte, 3);
    EXPECT_EQ(layout.report_length, 4);
    EXPECT_FALSE(layout.uses_report_ids);
    // An empty descriptor is a valid argument and gives the unknown kind.
    EXPECT_EQ(get_mouse_type({}), kMouseUnknown);
}

TEST(MouseDescriptor, DecodesAGamingMouseByItsReportId)
{
    MouseLayout layout;
    EXPECT_EQ(analyze_mouse_descriptor(kGamingMouse, layout), kMouseGaming16);
    // One id byte, one byte of buttons and padding, two bytes each for X and Y and one for the
    // wheel make seven.
    EXPECT_EQ(layout.report_length, 7);
    EXPECT_STREQ(MouseKindName(layout.kind), "Gaming 16-bit");

    MouseMovement m{};
    // The 16-bit fields are little-endian and signed: 0x10 0x00 is 16, and 0xF0 0xFF is 0xFFF0,
    // which stands for -16.
    const uint8_t report[] = {2, 0x01, 0x10, 0x00, 0xF0, 0xFF, 0xFF};
    ASSERT_TRUE(DecodeMouseReport(report, layout, m));
    EXPECT_EQ(m.buttons, 1);
    EXPECT_EQ(m.dx, 16);
    EXPECT_EQ(m.dy, -16);
    EXPECT_EQ(m.wheel, -1);
    // A report with another id, or one shorter than the layout's seven bytes, is refused through
    // the return value.
    const uint8_t other_id[] = {3, 0x01, 0x10, 0x00, 0xF0, 0xFF, 0xFF};
    EXPECT_FALSE(DecodeMouseReport(other_id, layout, m));
    const uint8_t short_report[] = {2, 0x01, 0x10};
    EXPECT_FALSE(DecodeMouseReport(short_report, layout, m));
}

TEST(MouseDescriptor, FieldsAreReadLeastSignificantBitFirst)
{
    // Bits 4 to 11 straddle the two bytes: the high nibble of 0xF0 gives the low four bits and the
    // low nibble of 0x0F the high four, so the field is 0xFF, or -1 when signed. Bits 12 to 19 run
    // four bits past the end.
    const uint8_t bytes[] = {0xF0, 0x0F};
    EXPECT_EQ(mouse_field_value(bytes, 4, 8, false), 0xFF);
    EXPECT_EQ(mouse_field_value(bytes, 4, 8, true), -1);
    EXPECT_EQ(mouse_field_value(bytes, 0, 4, true), 0);
    EXPECT_EQ(mouse_field_value(bytes, 12, 8, false), 0) << "bits beyond the report read as 0";
}

TEST(TouchDescriptor, FindsTheFingersAndScalesThemToTheScreen)
{
    TouchLayout layout;
    ASSERT_TRUE(analyze_touch_descriptor(test::TouchScreen(2), layout));
    EXPECT_EQ(layout.max_contacts, 2);
    // The stride is in bits: 48 of them are six bytes a finger, so the id byte, two fingers and
    // one further byte make the 14 of the report.
    EXPECT_EQ(layout.finger_stride, 48);
    EXPECT_EQ(layout.x_max, 4095u);
    EXPECT_EQ(layout.report_length, 14);
    EXPECT_EQ(layout.max_count_report_id, 1);

    TouchContacts contacts{};
    // Twelve announced contacts decode as at most the descriptor's two fingers.
    const auto report = test::TouchReport(2, 12, {{5, 4095, 100}, {6, 2048, 4095}});
    EXPECT_TRUE(process_touch_report(report, layout, contacts, 800, 480));
    ASSERT_EQ(contacts.count, 2);
    EXPECT_EQ(contacts.contacts[0].x, 799) << "the logical maximum maps to the last column";
    // Fractions are dropped: 100 * 480 / 4096 is 11.7 and gives 11, while 2048 * 800 / 4096 is
    // exactly 400.
    EXPECT_EQ(contacts.contacts[0].y, 11);
    EXPECT_EQ(contacts.contacts[0].id, 5);
    EXPECT_EQ(contacts.contacts[1].x, 400);
    EXPECT_EQ(contacts.contacts[1].y, 479);

    // A report with an unrelated id is no error, but it must not leave the two earlier contacts
    // standing, so the same object is passed again.
    const auto other_id = std::vector<uint8_t>{7, 0, 0};
    EXPECT_TRUE(process_touch_report(other_id, layout, contacts, 800, 480));
    EXPECT_EQ(contacts.count, 0);
}

TEST(TouchDescriptor, ReportsSplitOverTransfersAreDecodedOnceWhole)
{
    TouchLayout layout;
    ASSERT_TRUE(analyze_touch_descriptor(test::TouchScreen(10), layout));
    EXPECT_EQ(layout.report_length, 62);
    const auto report = test::TouchReport(10, 1, {{1, 10, 20}});
    std::vector<uint8_t> two = report;
    two.insert(two.end(), report.begin(), report.end()); // 124 bytes: two reports in two 64-byte transfers
    TouchReassembly reassembly;
    int decoded = 0;
    const auto decode = [&](std::span<const uint8_t> whole) {
        EXPECT_EQ(whole.size(), report.size());
        ++decoded;
    };
    // The first transfer holds one 62-byte report and two bytes of the next. Those two wait in the
    // buffer until the second transfer brings the other 60.
    reassembly.Add(1, 0, std::span(two).first(64), layout, decode);
    EXPECT_EQ(decoded, 1);
    EXPECT_EQ(reassembly.Buffered(), 2);
    reassembly.Add(1, 0, std::span(two).subspan(64), layout, decode);
    EXPECT_EQ(decoded, 2);
    EXPECT_EQ(reassembly.Buffered(), 0);

    // A stray byte that is no report id is skipped; another device's transfer starts afresh.
    const std::vector<uint8_t> stray = {0x55};
    reassembly.Add(1, 0, stray, layout, decode);
    EXPECT_EQ(reassembly.Buffered(), 0);
    // The 10 and 52 bytes would make one whole report if they were joined. The count stays at 2
    // because the first part came from device 1 and the rest from device 2.
    reassembly.Add(1, 0, std::span(report).first(10), layout, decode);
    reassembly.Add(2, 0, std::span(report).subspan(10), layout, decode);
    EXPECT_EQ(decoded, 2);
}

} // namespace
} // namespace fw::usb
