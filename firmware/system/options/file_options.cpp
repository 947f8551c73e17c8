// OPTION LIST, OPTION DISK SAVE and OPTION DISK LOAD.

#include "firmware/storage/files/drives.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/system/boot/restart.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_forms.h"
#include "firmware/system/options/option_listing.h"
#include "firmware/system/options/option_store.h"
#include "firmware/system/options/option_text.h"
#include "firmware/system/statement_calls.h"

#include <cstring>

namespace fw {

namespace {

// Before the text form, the file was the record itself, which once was shorter.
constexpr size_t kShortRecordSize = 768;

// OPTION LIST [#number]
void List(Text text)
{
    checkend(OutputRedirect(text));
    printoptions();
    ConsoleRedirect = 0;
}

const char* GetOptionFileName(Text text)
{
    char* name = Arguments(text, 1).FileName(0);
    AppendDefaultExtension(name, ".opt");
    return name;
}

// OPTION DISK SAVE file$
void DiskSave(Text text)
{
    const char* name = GetOptionFileName(text);
    const int fnbr = OpenOnFreeNumber(name, FileMode::Output);
    MakeFilePrivate(getfullfilename(name)); // it is about to hold the WiFi pass phrase and the console PIN
    OptionSaveText(fnbr);
    FileClose(fnbr);
}

std::string_view ReadWholeFile(const char* name)
{
    const int size = std::max(FileSize(name), 0);
    char* contents = GetTempArray<char>(size + 1);
    const int fnbr = OpenOnFreeNumber(name, FileMode::Input);
    const size_t count = FileGetData(fnbr, contents, size);
    FileClose(fnbr);
    return {contents, count};
}

// Returns a warning, or null.
const char* ParseOptionFile(std::string_view contents, OptionRecord& record)
{
    const bool has_record_size = contents.size() == sizeof record || contents.size() == kShortRecordSize;
    if (!has_record_size || contents.starts_with('#')) {
        if (OptionLoadText(contents, record))
            return nullptr;
        return "Warning: some saved options are not used by this firmware and were ignored\r\n";
    }
    record = Option;
    std::memcpy(&record, contents.data(), contents.size());
    record.Magic = kEdition.option_magic;
    TerminateTextFields(record);
    if (record.VersionHash == uint16_t(hashversion()))
        return nullptr;
    return "Warning: Version has changed - check options are correct\r\n";
}

// OPTION DISK LOAD file$
void DiskLoad(Text text)
{
    OptionRecord record;
    const char* warning = ParseOptionFile(ReadWholeFile(GetOptionFileName(text)), record);
    if (!OptionsValid(record))
        StandardError(Err::InvalidConfiguration);
    if (warning)
        SSPrintString(warning); // the display is about to be reset
    Option = record;
    LiveCPUSpeed = 0;
    WriteOptionsToFlash();
    SoftReset();
}

constexpr OptionForm kForms[] = {
    {"LIST", List},
    {"DISK SAVE", DiskSave, Allowed::AtPrompt},
    {"DISK LOAD", DiskLoad, Allowed::AtPrompt},
};

} // namespace

constinit const OptionForms kFileOptions = kForms;

} // namespace fw
