/*
 * Reads a `.cases` file into Case values and compares a program's output with what a case expects.
 * ReadCases goes through the file line by line: a line belongs to the open section if there is
 * one, else it is a setting, and what stands before the first "=== " heading is copied into each
 * case. The single-engine rule is checked once the whole file has been read. CompareOutput brings
 * both texts to the form that a terminal shows, then matches them line by line, or by backtracking
 * when a wildcard for lines is among the expected ones.
 */
#include "tests/support/case_file.h"

#include "common/text/ascii.h"
#include "common/text/split.h"
#include "tests/support/temporary_folder.h"

#include <algorithm>
#include <stdexcept>

namespace test {
namespace {

// This one stands for any text within a line, the empty text included. The one below counts only
// when it is the whole line, apart from spaces at its end.
constexpr std::string_view kAnyText = "<*>";
constexpr std::string_view kAnyLines = "<* lines>";

// The text that the lines under a "--- " heading go to.
std::string* FindSection(Case& test, std::string_view heading)
{
    // The map makes the entry if it is new. Opening a section again, or one that the case copied
    // from the shared part, appends to the text already there.
    if (heading.starts_with("file "))
        return &test.files[std::string(heading.substr(5))];
    const std::pair<std::string_view, std::string*> sections[] = {
        {"setup", &test.setup},   {"program", &test.program}, {"input", &test.input},
        {"output", &test.output}, {"error", &test.error},     {"session", &test.session},
    };
    for (const auto& [name, text] : sections) {
        if (name == heading)
            return text;
    }
    // ReadCases reports a null section as a line that is not understood.
    return nullptr;
}

// "engines: core -- NAME": a case for one engine names the difference that keeps it off the other.
constexpr std::string_view kBecause = " -- ";

// Blank lines and lines that begin with '#' are accepted and change nothing. False means an
// unknown key.
bool ApplySetting(Case& test, std::string_view line)
{
    std::string_view difference;
    // The reason is cut off before the words are split, or its "--" and name would count as
    // engines. "engines: core -- NAME" leaves the one engine "core" and the difference "NAME".
    if (const size_t at = line.find(kBecause); at != line.npos && line.starts_with("engines:")) {
        difference = common::Trim(line.substr(at + kBecause.size()));
        line = line.substr(0, at);
    }
    std::vector<std::string> words = common::SplitWords(line);
    if (words.empty() || words[0].starts_with('#'))
        return true;
    const std::string key = words[0];
    words.erase(words.begin());
    // Both are set together, so a case with its own engines line does not keep a difference copied
    // from the shared part.
    if (key == "engines:") {
        test.engines = words;
        test.difference = difference;
    }
    else if (key == "editions:")
        test.editions = words;
    else if (key == "board:")
        test.board = common::Join(words, " ");
    else if (key == "leading-blank-lines:" && words == std::vector<std::string>{"ignored"})
        test.ignores_leading_blank_lines = true;
    else
        return false;
    return true;
}

// The empty lines that set a section off from the next heading are not part of it.
void DropTrailingEmptyLines(std::string* section)
{
    // One newline stays, as the end of the last line: "a\n\n\n" becomes "a\n". The section is null
    // when no section was open.
    while (section && section->ends_with("\n\n"))
        section->pop_back();
}

// A line as a terminal shows it: a core sends a TAB for PRINT's comma, where the host's console writes the spaces up
// to the next stop of every 8 columns.
std::string ExpandTabs(std::string_view line)
{
    // The distance depends on the length so far: after "ab" a TAB adds 6 spaces, and after 8
    // characters it adds a full 8.
    constexpr size_t kTabStop = 8;
    std::string shown;
    for (const char c : line) {
        if (c == '\t')
            shown.append(kTabStop - shown.size() % kTabStop, ' ');
        else
            shown += c;
    }
    return shown;
}

// In an expected line that holds `<*>` the columns of a TAB are unknown, so it matches any text too.
std::string ExpandExpectedTabs(std::string_view line)
{
    if (line.find(kAnyText) == line.npos)
        return ExpandTabs(line);
    std::string pattern;
    for (const char c : line) {
        if (c == '\t')
            pattern += kAnyText;
        else
            pattern += c;
    }
    return pattern;
}

// Trailing empty lines and the spaces at the end of each line are dropped, so neither can make a
// comparison fail. The caller chooses how TABs are shown, since the two sides treat them
// differently.
std::vector<std::string> SignificantLines(std::string_view text, std::string (*shown)(std::string_view))
{
    std::vector<std::string> lines = common::SplitLines(common::TrimRight(text));
    for (std::string& line : lines) {
        line = shown(line);
        line.resize(common::TrimRight(line).size());
    }
    return lines;
}

// Only the expected side may hold wildcards, so the order of the arguments matters.
bool LineMatches(std::string_view expected, std::string_view actual)
{
    const size_t gap = expected.find(kAnyText);
    if (gap == expected.npos)
        return expected == actual;
    if (!actual.starts_with(expected.substr(0, gap)))
        return false;
    // Tries each place where the wildcard may end, from taking nothing to taking the whole rest.
    // For "a<*>c" against "abcc" the tries at 1 and 2 fail and the one at 3 leaves "c" to match
    // "c".
    for (size_t resume = gap; resume <= actual.size(); ++resume) {
        if (LineMatches(expected.substr(gap + kAnyText.size()), actual.substr(resume)))
            return true;
    }
    return false;
}

using Lines = std::vector<std::string>;

// With `<* lines>` standing for any number of lines, none included.
bool LinesMatch(const Lines& wanted, size_t want, const Lines& got, size_t have)
{
    if (want == wanted.size())
        return have == got.size();
    // The position after the last line is tried as well, so the marker also matches at the end,
    // where no lines are left.
    if (wanted[want] == kAnyLines) {
        for (size_t resume = have; resume <= got.size(); ++resume) {
            if (LinesMatch(wanted, want + 1, got, resume))
                return true;
        }
        return false;
    }
    return have < got.size() && LineMatches(wanted[want], got[have]) && LinesMatch(wanted, want + 1, got, have + 1);
}

// The names of the differences between the engines that the README of the tests lists, each as "- `name`: why";
// nothing when no README above the file has that list.
std::optional<std::vector<std::string>> ListedDifferences(const std::filesystem::path& path)
{
    constexpr std::string_view kHeading = "## Differences between the engines";
    for (std::filesystem::path folder = std::filesystem::absolute(path).parent_path(); !folder.empty();
         folder = folder.parent_path()) {
        const std::filesystem::path readme = folder / "README.md";
        if (std::filesystem::exists(readme)) {
            const std::string text = GetFile(readme);
            // The nearest README decides: if it lacks the heading, the search does not go on to
            // the folders above.
            const size_t start = text.find(kHeading);
            if (start == text.npos)
                return std::nullopt;
            std::vector<std::string> names;
            for (const std::string& line : common::SplitLines(text.substr(start + kHeading.size()))) {
                if (line.starts_with("## "))
                    break;
                // The name starts after the 3 characters "- `" and ends before the next backquote.
                if (line.starts_with("- `") && line.find('`', 3) != line.npos)
                    names.push_back(line.substr(3, line.find('`', 3) - 3));
            }
            return names;
        }
        // The root is its own parent, so without this the loop would not end.
        if (folder == folder.parent_path())
            break;
    }
    return std::nullopt;
}

// Runs after the whole file is read, since a case's program comes after its settings. Without a
// list any name is accepted, but an empty list rejects every name.
void CheckDifferences(const std::filesystem::path& path, const std::vector<Case>& cases)
{
    const std::optional<std::vector<std::string>> listed = ListedDifferences(path);
    for (const Case& test : cases) {
        const std::string where = path.string() + ":" + std::to_string(test.line) + ": ";
        if (test.engines.size() == 1 && !test.program.empty() && test.difference.empty())
            throw std::runtime_error(where + "a case for one engine names the difference that keeps it off the "
                                             "other: engines: " + test.engines[0] + " -- NAME");
        if (!test.difference.empty() && listed && std::ranges::count(*listed, test.difference) == 0)
            throw std::runtime_error(where + "\"" + test.difference + "\" is not a difference that tests/README.md lists");
    }
}

} // namespace

std::vector<Case> ReadCases(const std::filesystem::path& path)
{
    Case shared;
    std::vector<Case> cases;
    std::string* section = nullptr;
    int number = 0;
    for (const std::string& line : common::SplitLines(GetFile(path))) {
        ++number;
        Case& current = cases.empty() ? shared : cases.back();
        bool understood = true;
        if (line.starts_with("=== ")) {
            DropTrailingEmptyLines(section);
            section = nullptr;
            // The section was trimmed and let go first, because it points into a case that
            // push_back may move. For the same reason the new case is reached through back() and
            // not through `current`.
            cases.push_back(shared);
            cases.back().name = line.substr(4);
            cases.back().line = number;
        } else if (line.starts_with("--- ")) {
            DropTrailingEmptyLines(section);
            section = FindSection(current, common::Trim(std::string_view(line).substr(4)));
            understood = section != nullptr;
        } else if (section) {
            *section += line + '\n';
        } else {
            understood = ApplySetting(current, line);
        }
        if (!understood)
            throw std::runtime_error(path.string() + ":" + std::to_string(number) + ": not understood: " + line);
    }
    CheckDifferences(path, cases);
    return cases;
}

std::optional<std::string> CompareOutput(std::string_view expected, std::string_view actual,
                                         bool ignores_leading_blank_lines)
{
    std::vector<std::string> wanted = SignificantLines(expected, ExpandExpectedTabs);
    std::vector<std::string> got = SignificantLines(actual, ExpandTabs);
    // The lines are trimmed by now, so one that held only spaces counts as empty too. A text of
    // nothing but such lines becomes empty.
    if (ignores_leading_blank_lines) {
        for (std::vector<std::string>* lines : {&wanted, &got})
            lines->erase(lines->begin(), std::ranges::find_if(*lines, [](const std::string& l) { return !l.empty(); }));
    }
    // With the marker, lines no longer pair up one to one, so a failure cannot name a single line
    // and shows the output instead.
    if (std::ranges::find(wanted, kAnyLines) != wanted.end()) {
        if (LinesMatch(wanted, 0, got, 0))
            return std::nullopt;
        return "the output differs from the expected lines\nthe whole output:\n" + std::string(actual.substr(0, 4000));
    }
    // Stops at the first pair that differs or at the end of the shorter text, so the texts agree
    // only if both have ended. The line number in the report counts from 1, after any leading
    // blank lines were removed.
    const auto [want, have] = std::ranges::mismatch(wanted, got, LineMatches);
    if (want == wanted.end() && have == got.end())
        return std::nullopt;
    return "line " + std::to_string(want - wanted.begin() + 1) + " differs\n" +
           "  expected: " + (want == wanted.end() ? "(the end)" : '[' + *want + ']') + "\n" +
           "  actual:   " + (have == got.end() ? "(the end)" : '[' + *have + ']') + "\n" + "the whole output:\n" +
           std::string(actual.substr(0, 4000));
}

} // namespace test
