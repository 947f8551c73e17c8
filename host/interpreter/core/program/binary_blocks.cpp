// The blocks of hexadecimal words that a program may hold: CSUB ... END CSUB and DEFINEFONT ... END DEFINEFONT.
#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/interpreter/core/formatting.h"
#include "host/interpreter/core/program/preparation.h"
#include "host/interpreter/core/syntax.h"

namespace host {
namespace {

constexpr size_t kWordDigits = 8;
constexpr size_t kFontHeaderBytes = 4;
// The trailing space demands a name: a bare CSUB, once trimmed, is no header. DEFINEFONT has no
// such space, so DEFINEFONT#1 counts too.
constexpr std::string_view kCsub = "CSUB ";
constexpr std::string_view kDefineFont = "DEFINEFONT";

struct BlockLine {
    int number;
    std::string code; // in upper case, without its comment
};

bool IsHexDigit(char c)
{
    return common::HexDigitValue(c) >= 0;
}

// Takes the highest digit first: 1F gives 1, then 1 << 4 | 15 = 31. The caller must pass hex
// digits alone, as HexDigitValue is negative for others, and at most 8 of them.
uint32_t HexValue(std::string_view digits)
{
    uint32_t value = 0;
    for (const char digit : digits)
        value = value << 4 | common::HexDigitValue(digit);
    return value;
}

std::string Normalised(std::string_view line)
{
    return common::UpperCase(common::ReplaceAll(common::Trim(line), "\t", " "));
}

// Takes the lines after the header at `index` up to the block's end, on which it leaves `index`.
// False when the text ends first.
bool TakeBlock(std::vector<std::string>& lines, size_t& index, std::string_view keyword, std::vector<BlockLine>& body)
{
    // Lines are blanked, not erased, so that the lines after the block keep their numbers. A block
    // without an end blanks the rest of the text.
    lines[index].clear();
    while (++index < lines.size()) {
        const std::string line = Normalised(lines[index]);
        lines[index].clear();
        if (line.starts_with("END") && line.find(keyword) != kNotFound)
            return true;
        body.push_back({static_cast<int>(index + 1), line.substr(0, line.find('\''))});
    }
    return false;
}

// The first bad word ends its line, so that a line has one problem at most; the words before it
// and the following lines are still added.
void AddCsubWords(const BlockLine& line, std::vector<uint32_t>& code)
{
    for (const std::string& word : common::SplitWords(line.code)) {
        if (word.size() != kWordDigits || !std::ranges::all_of(word, IsHexDigit)) {
            g_PreparedProblems[line.number] =
                "CSUB: " + word +
                " isn't a hex word (the Zedu wants 8 hex digits a word, e.g. 47704770): Invalid hex word";
            return;
        }
        code.push_back(HexValue(word));
    }
}

void TakeCsub(std::vector<std::string>& lines, size_t& index, std::string_view declaration)
{
    declaration = common::Trim(declaration);
    const std::string name(declaration.substr(0, declaration.find_first_of(" (")));
    g_CsubNames[name] = static_cast<int>(index + 1);

    std::vector<BlockLine> body;
    TakeBlock(lines, index, "CSUB", body);
    // Starts empty, so that a second block of the same name replaces the first.
    std::vector<uint32_t>& code = g_CsubCode[name] = {};
    for (const BlockLine& line : body)
        AddCsubWords(line, code);
}

// The board stores each word with its lowest byte first.
std::vector<uint8_t> FontBytes(const std::vector<BlockLine>& body)
{
    // Digits run on across line ends, so a word may be split over two lines. An odd digit at the
    // end is dropped, as it makes no byte.
    std::string digits;
    for (const BlockLine& line : body)
        std::ranges::copy_if(line.code, std::back_inserter(digits), IsHexDigit);
    digits.resize(digits.size() / 2 * 2);

    std::vector<uint8_t> bytes;
    for (size_t at = 0; at < digits.size(); at += kWordDigits) {
        const std::string_view word = std::string_view(digits).substr(at, kWordDigits);
        // 12345678 gives 78, 56, 34, 12; a short last word 1234 gives 34, 12.
        for (size_t byte = 0; byte < word.size() / 2; ++byte)
            bytes.push_back(static_cast<uint8_t>(HexValue(word) >> 8 * byte));
    }
    return bytes;
}

void TakeFont(std::vector<std::string>& lines, size_t& index, std::string_view declaration)
{
    const int64_t number =
        TruncateToInteger(ParseDecimalNumber(common::ToUtf16(common::ReplaceAll(declaration, "#", ""))));
    std::vector<BlockLine> body;
    if (!TakeBlock(lines, index, kDefineFont, body))
        return;
    std::vector<uint8_t> bytes = FontBytes(body);
    // A number outside 1 to 16, or fewer than 4 bytes, defines nothing. A later block of the same
    // number replaces an earlier one, so the program's fonts win over the library's.
    if (number >= 1 && number <= kFontSlots && bytes.size() >= kFontHeaderBytes)
        g_DefinedFonts[number] = std::move(bytes);
}

} // namespace

void ExtractCsubAndFontBlocks(std::vector<std::string>& lines)
{
    for (size_t index = 0; index < lines.size(); ++index) {
        // A copy, because the declaration passed on is a view into it while TakeBlock clears the
        // line itself.
        const std::string line = Normalised(lines[index]);
        if (line.starts_with(kCsub))
            TakeCsub(lines, index, std::string_view(line).substr(kCsub.size()));
        else if (line.starts_with(kDefineFont))
            TakeFont(lines, index, std::string_view(line).substr(kDefineFont.size()));
    }
}

} // namespace host
