/*
 * Holds the built-in look of the editor in one table, which gives each kind of text or mark its
 * name, the style fields that affect it and its light and dark colours. MakeTheme builds a full
 * set of styles from one of the two colour columns and adds bold, italic and capitals itself.
 * FormatKindStyle and ParseKindStyle turn a single style into text and back, and have to agree on
 * the order of the fields.
 */
#include "host/editor/appearance/appearance.h"

#include "common/text/ascii.h"
#include "common/text/split.h"

#include <charconv>

namespace host {
namespace {

constexpr uint32_t Rgb(uint32_t red, uint32_t green, uint32_t blue)
{
    // Expects parts of 0 to 255, as a larger one would spill into the next colour. Rgb(0, 0, 200)
    // gives 13107200, which is 200 times 65536.
    return red | green << 8 | blue << 16;
}

constexpr KindInfo Words(std::string_view name)
{
    return {name, true, false, true, true};
}

constexpr KindInfo Backdrop(std::string_view name)
{
    return {name, false, true, false, false};
}

struct Colours {
    uint32_t foreground;
    uint32_t background;
};

struct KindDefinition {
    KindInfo info;
    Colours light;
    Colours dark;
};

constexpr uint32_t kLightInk = Rgb(20, 20, 20);
constexpr uint32_t kLightPaper = Rgb(255, 255, 255);
constexpr uint32_t kDarkInk = Rgb(220, 220, 220);
constexpr uint32_t kDarkPaper = Rgb(30, 30, 30);

// Rows are found by their AppearanceKind number, so their order must be that of the enum. A
// missing row would still compile and leave the last entry empty.
constexpr KindDefinition kKinds[kAppearanceKindCount] = {
    {Words("Normal text"), {kLightInk, kLightPaper}, {kDarkInk, kDarkPaper}},
    {Words("Reserved words (commands)"), {Rgb(0, 0, 200), kLightPaper}, {Rgb(86, 156, 214), kDarkPaper}},
    {Words("Functions"), {Rgb(0, 0, 200), kLightPaper}, {Rgb(78, 201, 176), kDarkPaper}},
    {Words("Comments"), {Rgb(0, 128, 0), kLightPaper}, {Rgb(106, 153, 85), kDarkPaper}},
    {Words("Quoted text"), {Rgb(163, 21, 21), kLightPaper}, {Rgb(206, 145, 120), kDarkPaper}},
    {Words("Numbers"), {Rgb(9, 120, 140), kLightPaper}, {Rgb(181, 206, 168), kDarkPaper}},
    {Words("Operators"), {Rgb(90, 90, 90), kLightPaper}, {Rgb(180, 180, 180), kDarkPaper}},
    {Words("Labels"), {Rgb(170, 90, 0), kLightPaper}, {Rgb(220, 180, 90), kDarkPaper}},
    {{"Line numbers", true, true, false, false},
     {Rgb(110, 110, 110), Rgb(238, 238, 238)},
     {Rgb(130, 130, 130), Rgb(45, 45, 45)}},
    {Backdrop("Background"), {kLightInk, kLightPaper}, {kDarkInk, kDarkPaper}},
    {Backdrop("Trace / step line"), {kLightInk, Rgb(255, 240, 140)}, {kDarkInk, Rgb(90, 80, 20)}},
    {Backdrop("Breakpoint line"), {kLightInk, Rgb(255, 200, 200)}, {kDarkInk, Rgb(100, 30, 30)}},
    {Backdrop("Selected text"), {kLightInk, Rgb(192, 214, 255)}, {kDarkInk, Rgb(38, 79, 120)}},
    {Words("Your SUB / FUNCTION names"), {Rgb(140, 40, 160), kLightPaper}, {Rgb(220, 160, 250), kDarkPaper}},
    {{"Hover value tip", true, true, true, false},
     {kLightInk, Rgb(255, 255, 225)},
     {Rgb(235, 235, 235), Rgb(64, 64, 64)}},
    {Words("TODO notes"), {Rgb(200, 80, 0), kLightPaper}, {Rgb(255, 170, 60), kDarkPaper}},
};

uint32_t ParseField(std::string_view field)
{
    field = common::Trim(field);
    uint32_t value = 0;
    // A field that does not start with a number, or is too large, leaves the value at 0; "12ab"
    // gives 12.
    std::from_chars(field.data(), field.data() + field.size(), value);
    return value;
}

} // namespace

const KindInfo& GetKindInfo(AppearanceKind kind)
{
    return kKinds[kind].info;
}

CodeAppearance MakeTheme(Theme theme)
{
    CodeAppearance appearance;
    for (size_t kind = 0; kind < appearance.size(); ++kind) {
        const Colours& colours = theme == Theme::Dark ? kKinds[kind].dark : kKinds[kind].light;
        appearance[kind].foreground = colours.foreground;
        appearance[kind].background = colours.background;
    }
    // The loop sets colours only, so other kinds keep the plain defaults of KindStyle, including
    // the empty font.
    appearance[kCommands].bold = appearance[kLabels].bold = appearance[kTodoNotes].bold = true;
    appearance[kComments].italic = true;
    appearance[kCommands].letter_case = appearance[kFunctions].letter_case = LetterCase::Capitals;
    return appearance;
}

std::string FormatKindStyle(const KindStyle& style)
{
    std::string text;
    for (const uint32_t field : {style.foreground, style.background, uint32_t{style.bold}, uint32_t{style.italic},
                                 static_cast<uint32_t>(style.letter_case)})
        text += std::to_string(field) + ",";
    // The font goes last, without a comma after it. Light reserved words give
    // "13107200,16777215,1,0,1," with nothing after the last comma, as their font is empty.
    return text + style.font;
}

void ParseKindStyle(std::string_view text, KindStyle& style)
{
    constexpr uint32_t kColourBits = 0xFFFFFF;
    const std::vector<std::string> fields = common::Split(text, ',');
    // Returns before anything is assigned, so the caller's style stays whole.
    if (fields.size() < 6)
        return;
    const uint32_t letter_case = ParseField(fields[4]);
    // The mask keeps the 24 colour bits. The letter case is tested before the cast, so a 7 becomes
    // AsTyped and not a value outside the enum.
    style = {ParseField(fields[0]) & kColourBits,
             ParseField(fields[1]) & kColourBits,
             ParseField(fields[2]) != 0,
             ParseField(fields[3]) != 0,
             letter_case <= 2 ? static_cast<LetterCase>(letter_case) : LetterCase::AsTyped,
             std::string(common::Trim(fields[5]))};
}

} // namespace host
