// DRIVE, CHDIR, MKDIR, RMDIR, RENAME, KILL and COPY, with CWD$ and DIR$.

#include "common/paths/wildcard.h"
#include "common/text/ascii.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/storage/files/drives.h"
#include "firmware/storage/files/file_errors.h"
#include "firmware/storage/files/sd_card.h"
#include "firmware/system/console/console.h"

namespace fw {
namespace {

// Resolves a string expression to a full path and refuses one on another drive, so CHDIR, MKDIR,
// RMDIR and RENAME act on the current drive alone.
FilePath PathOnCurrentDrive(Text name)
{
    const FilePath path = getfullfilename(getFstring(name));
    if (path.drive() != CurrentDrive)
        error("Only valid on current drive");
    return path;
}

// The two names of "old AS new" or "source TO destination".
ArgumentItems SplitInTwo(Text text, uint8_t token)
{
    // The separating token counts as an item of its own, so a proper statement gives exactly
    // three: the first name, the token and the second name. That is why callers read items 0 and
    // 2.
    const ArgumentItems items = makeargs(text, 3, {token});
    if (items.count() != 3)
        SyntaxError();
    return items;
}

void RequireDirectory(const FilePath& path, const char* name)
{
    // ExistsDir also answers -1 for a drive that is not ready, which a plain truth test would
    // accept as a directory.
    if (ExistsDir(path) != 1)
        error("$ not a directory", name);
}

// A statement on many files at once asks and reports as it goes, so it belongs to the prompt.
void BeginWildcardWork(const FilePattern& files)
{
    if (CurrentLinePtr)
        StandardError(Err::InvalidInProgram);
    RequireDrive(files.directory.drive());
    RequireDirectory(files.directory, files.directory.c_str());
}

// Calls the action with the bare name of each plain file that matches. The listing is a snapshot,
// so an action may delete or add files in the directory without upsetting the walk. CheckAbort
// runs after each entry, skipped directories included.
template <typename Action>
void ForEachFile(const FilePattern& files, Action action)
{
    DirectoryListing listing;
    ErrorCheck(listing.Open(files.directory, files.pattern));
    for (DirectoryEntry entry; listing.Next(entry); CheckAbort()) {
        if (!entry.is_directory)
            action(entry.name);
    }
}

// Waits for Y or N and echoes it.
bool AnsweredYes()
{
    // Lower case is accepted as well; any other key is ignored and the wait goes on.
    int key;
    do
        key = common::ToUpper(KXgetchar());
    while (key != 'Y' && key != 'N');
    KXputchar(key);
    return key == 'Y';
}

// With ALL one question covers the whole pattern and each name is then only reported; without it
// each file gets a question of its own.
void KillMatching(const FilePattern& files, bool all)
{
    BeginWildcardWork(files);
    if (all) {
        KXPrintf("Deleting %s from ", files.pattern);
        KXPrintf("%s\r\nAre you sure ? (Y/N) ", files.directory.WithDrive());
        const bool sure = AnsweredYes();
        KXPrintString("\r\n");
        if (!sure)
            return;
    }
    ForEachFile(files, [&](const char* name) {
        KXPrintf("Deleting %s%s", name, all ? "" : " ? (Y/N) ");
        const bool wanted = all || AnsweredYes();
        KXPrintString("\r\n");
        // The listing gives names without their directory, so it is joined on again. A failed
        // removal ends the loop by raising, unless file errors are set not to abort; then the next
        // file follows.
        if (wanted)
            ErrorCheck(RemovePath(files.directory / name));
    });
}

void CopyMatching(const FilePattern& files, const char* destination_name)
{
    const FilePath destination = getfullfilename(destination_name);
    RequireDirectory(destination, destination_name);
    BeginWildcardWork(files);
    // Files keep their names here, so with equal directories each file would be its own
    // destination. Testing once stops the statement before it prints or copies anything.
    if (files.directory == destination)
        error("Source and destination are the same");
    ForEachFile(files, [&](const char* name) {
        KXPrintf("Copying %s\r\n", name);
        CopyFile(files.directory / name, destination / name);
    });
}

// A destination that ends in a slash is a directory and the file keeps its name: "a/x.bas" TO "b/"
// writes b/x.bas. Without the slash the destination is taken as a file name.
void CopyOne(const char* source_name, const char* destination_name)
{
    const FilePath source = getfullfilename(source_name);
    FilePath destination = getfullfilename(destination_name);
    if (std::string_view(destination_name).ends_with('/')) {
        RequireDirectory(destination, destination_name);
        // Such a source has no last component that the destination could borrow.
        if (source.IsRoot() || std::string_view(source_name).ends_with('/'))
            error("No filename specified");
        destination = destination / source.Name();
    }
    CopyFile(source, destination);
}

// What DIR$ keeps between calls.
enum class EntryKinds { Files, Directories, All };
constinit DirectoryListing s_listing;
// Kept beside the listing because fun_dir checks this drive on each call, including those without
// arguments.
Drive s_listing_drive = Drive::A;
EntryKinds s_listing_kinds = EntryKinds::Files;

void StartListing(const Arguments& args)
{
    static constexpr KeywordValue<EntryKinds> kFlags[] = {
        {"DIR", EntryKinds::Directories}, {"FILE", EntryKinds::Files}, {"ALL", EntryKinds::All}};
    Text word = args[1];
    const auto* flag = MatchKeyword(word, kFlags);
    // A failed match is an error only if a second argument was given; without one the listing
    // falls back to plain files.
    if (args.size() == 2 && !flag)
        error("Invalid flag specification");

    const FilePattern files = splitfilepath(args.FileName(0));
    // An invalid flag has raised its error by now, so it leaves the earlier listing as it was.
    // Open closes too, but it is not reached when the drive cannot be mounted.
    s_listing.Close();
    s_listing_kinds = flag ? flag->value : EntryKinds::Files;
    s_listing_drive = files.directory.drive();
    if (InitSDCard(s_listing_drive))
        ErrorCheck(s_listing.Open(files.directory, files.pattern));
}

bool IsListed(const DirectoryEntry& entry)
{
    if (entry.IsDotEntry() && s_listing_drive == Drive::A)
        return false;
    // One comparison serves two kinds: for Files the right side is false and directories fail, for
    // Directories it is true and files fail.
    return s_listing_kinds == EntryKinds::All || entry.is_directory == (s_listing_kinds == EntryKinds::Directories);
}

} // namespace

// DRIVE "A:" | "B:" | "C:" | "A:/FORMAT"
void cmd_drive()
{
    const std::string_view name = getCstring(cmdline);
    if (common::EqualsIgnoringCase(name, "A:/FORMAT")) {
        CurrentDrive = Drive::A;
        qln_fw_chdir(FilePath(Drive::A));
        return ResetFlashStorage(true);
    }
    // "b:" gives 'B' - 'A' = 1. A name of another shape gives -1, so the range check below refuses
    // it together with "1:", which gives 49 - 65 = -16.
    const int number = name.size() == 2 && name[1] == ':' ? common::ToUpper(name[0]) - 'A' : -1;
    if (number < 0 || number >= kDriveCount)
        SyntaxError();
    const auto drive = static_cast<Drive>(number);
    if (drive == Drive::B && !SDCardHasChipSelect())
        error("B: drive not enabled");
    // A USB drive that cannot be mounted leaves A: current.
    if (drive == Drive::C && !InitSDCard(Drive::C))
        return;
    CurrentDrive = drive;
}

// CHDIR path$
void cmd_chdir()
{
    qln_fw_chdir(PathOnCurrentDrive(cmdline));
}

// MKDIR path$
void cmd_mkdir()
{
    const FilePath path = PathOnCurrentDrive(cmdline);
    if (InitSDCard(path.drive()))
        ErrorCheck(MakeDirectory(path));
}

// RMDIR path$
void cmd_rmdir()
{
    const FilePath path = PathOnCurrentDrive(cmdline);
    if (InitSDCard(path.drive()))
        ErrorCheck(RemovePath(path));
}

// RENAME old$ AS new$
void cmd_name()
{
    const ArgumentItems names = SplitInTwo(cmdline, tokenAS);
    const FilePath from = PathOnCurrentDrive(names[0]);
    const FilePath to = PathOnCurrentDrive(names[2]);
    // Both paths have been held to the current drive, so readying the drive of one is enough.
    if (InitSDCard(from.drive()))
        ErrorCheck(RenamePath(from, to));
}

// KILL name$ [, ALL]
void cmd_kill()
{
    const Arguments args(cmdline, 2);
    const char* name = args.FileName(0);
    // Only a pattern asks questions, heeds ALL and is barred from programs. A plain name is
    // deleted at once, the null target telling FileRename to remove it.
    if (common::HasWildcard(name))
        KillMatching(splitfilepath(name), args.Is(1, "ALL"));
    else
        FileRename(name, nullptr);
}

// COPY [A2A | A2B | B2A | B2B] source$ TO destination$
void cmd_copy()
{
    static constexpr struct {
        const char* keyword;
        Drive from;
        Drive to;
    } kRoutes[] = {{"A2A", Drive::A, Drive::A},
                   {"A2B", Drive::A, Drive::B},
                   {"B2A", Drive::B, Drive::A},
                   {"B2B", Drive::B, Drive::B}};

    Text text = cmdline;
    const auto* route = MatchKeyword(text, kRoutes);
    const ArgumentItems names = SplitInTwo(text, tokenTO);
    const char* source = getFstring(names[0]);
    const char* destination = getFstring(names[2]);
    // A route takes precedence over the other forms: its names go straight to CopyFile, with no
    // handling of wildcards or of a trailing slash.
    if (route)
        CopyFile(getfullfilename(source, route->from), getfullfilename(destination, route->to));
    else if (common::HasWildcard(source))
        CopyMatching(splitfilepath(source), destination);
    else
        CopyOne(source, destination);
}

// CWD$
void fun_cwd()
{
    ReturnString(GetCWD());
}

// DIR$(pattern$ [, DIR | FILE | ALL]) starts a listing, and DIR$() goes on with it.
void fun_dir()
{
    const Arguments args(ep, 2);
    if (args.size() > 0)
        StartListing(args);
    // Checked on each call, because the card may have gone since the last one. The listing is
    // closed first, as the error does not return.
    if (!IsDriveMounted(s_listing_drive)) {
        s_listing.Close();
        error("SD card not found");
    }
    // Entries of the wrong kind are passed over within the same call, so an empty result means
    // that the listing is finished.
    for (DirectoryEntry entry; s_listing.Next(entry);) {
        if (IsListed(entry))
            return ReturnString(entry.name);
    }
    ReturnString("");
}

} // namespace fw
