/*
 * Directs the core's sound into a WAV file through an environment variable and measures recordings
 * with the sox program. The variable belongs to the whole process and lasts as long as the
 * Capture, so only one should live at a time. Measurements build a sox command, run it and pick
 * the figures out of its report by name; the duration is read straight from the WAV header.
 */
#include "tests/core/sound/capture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "common/text/split.h"
#include "tests/support/process.h"

namespace test {
namespace {

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream stream(text);
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

// Returns the error stream because sox writes the report of its stat effect there.
std::string RunSox(const std::vector<std::string>& arguments)
{
    std::vector<std::string> command = {"sox"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    Process sox(command);
    if (sox.Wait() != 0)
        throw std::runtime_error("sox failed: " + sox.Errors());
    return sox.Errors();
}

// The name must match the start of sox's line to the blank, inner runs of spaces included.
double Field(const std::string& report, const std::string& name)
{
    for (const std::string& line : common::SplitLines(report)) {
        if (line.starts_with(name))
            return std::stod(line.substr(line.find(':') + 1));
    }
    throw std::runtime_error("sox said no " + name + ":\n" + report);
}

// Sides count from 1, as in sox's remix. A length of 0 means up to the end, and the effects act on
// the part left after trimming.
SoundStat Measure(const std::string& file, int side, double start, double length, const std::string& effects)
{
    std::vector<std::string> arguments = {file, "-n", "remix", std::to_string(side)};
    if (start > 0 || length > 0) {
        arguments.insert(arguments.end(), {"trim", std::to_string(start)});
        if (length > 0)
            arguments.push_back(std::to_string(length));
    }
    for (const std::string& word : Words(effects))
        arguments.push_back(word);
    arguments.push_back("stat");
    const std::string report = RunSox(arguments);
    return {Field(report, "Length (seconds)"), Field(report, "Rough   frequency"), Field(report, "Maximum amplitude"),
            Field(report, "RMS     amplitude")};
}

} // namespace

Capture::Capture(std::filesystem::path path) : path_(std::move(path))
{
    setenv("QLN_SOUND_OUTPUT", ("wav:" + path_.string()).c_str(), 1);
}

Capture::~Capture()
{
    unsetenv("QLN_SOUND_OUTPUT");
}

double Capture::Seconds() const
{
    std::ifstream file(path_, std::ios::binary);
    unsigned char header[44] = {};
    if (!file.read(reinterpret_cast<char*>(header), sizeof header))
        return 0;
    const auto word = [&](int at) {
        // Little-endian; the cast keeps the top byte from being shifted into a sign bit.
        return header[at] | header[at + 1] << 8 | header[at + 2] << 16 | static_cast<uint32_t>(header[at + 3]) << 24;
    };
    const uint32_t rate = word(24);
    // Four bytes make one stereo frame of 16-bit samples: 384,000 bytes at 48,000 Hz are 2
    // seconds.
    return rate ? static_cast<double>(word(40)) / 4 / rate : 0;
}

SoundStat Capture::Stat(int side, double start, double length, const std::string& effects) const
{
    return Measure(path_.string(), side, start, length, effects);
}

SoundStat StatOfFile(const std::filesystem::path& path, int side, const std::string& effects)
{
    return Measure(path.string(), side, 0, 0, effects);
}

// Splits at blanks without any quoting, so no argument may contain a space.
void Sox(const std::string& arguments)
{
    RunSox(Words(arguments));
}

} // namespace test
