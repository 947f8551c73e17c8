// The standard dialogs.
#include "host/toolkit/dialogs.h"

#include "common/text/split.h"
#include "host/toolkit/qt/conversions.h"
#include "host/toolkit/qt/frame.h"
#include "host/toolkit/qt/scripted_user.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QTreeView>

namespace ui {
namespace {

using Kind = robot::Dialog::Kind;

// Dialogs belong to the active window, so one opened from another dialog stays above it. With no
// active window they belong to the main window.
QWidget* Owner()
{
    QWidget* active = QApplication::activeWindow();
    return active ? active : FindFrame(HostWindowId::Main);
}

std::optional<std::string> AskScriptedUser(Kind kind, std::string_view title, std::string_view text)
{
    return g_ScriptedUser.answer({kind, std::string(title), std::string(text)});
}

// Qt takes a filter's patterns from the brackets of its name, and "*.*" would miss names without a dot.
QStringList NameFilters(std::string_view patterns)
{
    const QStringList fields = ToQt(patterns).split('|');
    QStringList filters;
    // Fields come in pairs of name and patterns, and a last one without a partner is dropped.
    // "Text (*.txt;*.md)|*.txt;*.md|All (*.*)|*.*" gives "Text (*.txt *.md)" and "All (*)".
    for (qsizetype index = 0; index + 1 < fields.size(); index += 2) {
        // Cuts off any brackets already in the name, since the patterns are added in brackets
        // below.
        const QString name = fields[index].section(" (", 0, 0);
        filters.append(name + " (" + QString(fields[index + 1]).replace("*.*", "*").replace(';', ' ') + ')');
    }
    return filters;
}

QString FirstExtension(std::string_view patterns)
{
    // Takes the second field, its first pattern, and what follows the first dot: "Text|*.txt;*.md"
    // gives "txt", and "*.tar.gz" gives "tar.gz". "*.*" leaves "*", which names no extension, and
    // empty patterns give an empty string.
    const QString extension = ToQt(patterns).section('|', 1, 1).section(';', 0, 0).section('.', 1);
    return extension == "*" ? QString() : extension;
}

// Qt's own dialog starts too small for its detail view, whose size, kind and date then read "261...tes" and
// "29 Dec...:36:56": it gets the room to show them whole, and the name takes what is left.
void ShowWholeColumns(QFileDialog& dialog)
{
    constexpr QSize kRoom(900, 560);
    // The view found by name below exists only in Qt's own dialog, not in the desktop's.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.resize(dialog.size().expandedTo(kRoom));
    // The name is internal to Qt, so the dialog must also work when nothing is found; it then
    // keeps its usual columns.
    if (auto* view = dialog.findChild<QTreeView*>("treeView")) {
        QHeaderView* header = view->header();
        // Otherwise the last column would take the spare width that is meant for the name in
        // column 0.
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

std::vector<std::string> RunFileDialog(QFileDialog& dialog, std::string_view title, std::string_view start,
                                       std::string_view patterns)
{
    dialog.setWindowTitle(ToQt(title));
    if (!patterns.empty())
        dialog.setNameFilters(NameFilters(patterns));
    // An existing folder is opened. Any other path opens the folder it lies in with its last part
    // filled in as the file name, which need not exist yet. An empty start leaves the choice of
    // folder to Qt.
    if (const QFileInfo place(ToQt(start)); place.isDir()) {
        dialog.setDirectory(place.filePath());
    } else if (!start.empty()) {
        dialog.setDirectory(place.path());
        dialog.selectFile(place.fileName());
    }
    ShowWholeColumns(dialog);
    std::vector<std::string> paths;
    if (dialog.exec() == QDialog::Accepted) {
        for (const QString& path : dialog.selectedFiles())
            paths.push_back(FromQt(path));
    }
    // Empty after a cancel, so callers need no separate flag.
    return paths;
}

std::optional<std::string> First(const std::vector<std::string>& paths)
{
    return paths.empty() ? std::nullopt : std::optional(paths.front());
}

std::vector<std::string> AskExistingFiles(QFileDialog::FileMode mode, std::string_view title, std::string_view start,
                                          std::string_view patterns)
{
    // The scripted answer holds one path to a line, and a declined question counts as an empty
    // text. The patterns are neither passed on nor checked.
    if (g_ScriptedUser.IsPresent())
        return common::SplitLines(AskScriptedUser(Kind::OpenFile, title, start).value_or(""));
    QFileDialog dialog(Owner());
    dialog.setFileMode(mode);
    return RunFileDialog(dialog, title, start, patterns);
}

} // namespace

std::optional<std::string> AskOpenFile(std::string_view title, std::string_view start, std::string_view patterns)
{
    return First(AskExistingFiles(QFileDialog::ExistingFile, title, start, patterns));
}

std::vector<std::string> AskOpenFiles(std::string_view title, std::string_view start, std::string_view patterns)
{
    return AskExistingFiles(QFileDialog::ExistingFiles, title, start, patterns);
}

// A name typed without an extension gets that of the first filter, in the dialog and for a
// scripted user alike.
std::optional<std::string> AskSaveFile(std::string_view title, std::string_view start, std::string_view patterns)
{
    const QString extension = FirstExtension(patterns);
    if (g_ScriptedUser.IsPresent()) {
        std::optional<std::string> path = AskScriptedUser(Kind::SaveFile, title, start);
        // With "txt" as the extension, "notes" becomes "notes.txt" while "notes.md" stays as it
        // is.
        if (path && !extension.isEmpty() && QFileInfo(ToQt(*path)).suffix().isEmpty())
            *path += '.' + FromQt(extension);
        return path;
    }
    QFileDialog dialog(Owner());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(extension);
    // The extension fits only the first filter. Choosing another clears the suffix, so the typed
    // name is then kept as it is, and going back restores it.
    QObject::connect(&dialog, &QFileDialog::filterSelected, [&](const QString& filter) {
        dialog.setDefaultSuffix(filter == dialog.nameFilters().front() ? extension : QString());
    });
    return First(RunFileDialog(dialog, title, start, patterns));
}

std::optional<std::string> AskFolder(std::string_view title, std::string_view start)
{
    if (g_ScriptedUser.IsPresent())
        return AskScriptedUser(Kind::Folder, title, start);
    QFileDialog dialog(Owner());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // No patterns, so no name filters are set: only folders are on offer.
    return First(RunFileDialog(dialog, title, start, {}));
}

std::optional<std::string> AskText(std::string_view title, std::string_view prompt, std::string_view start)
{
    if (g_ScriptedUser.IsPresent())
        return AskScriptedUser(Kind::Text, title, prompt);
    bool accepted = false;
    // The label would take a single & as the mark of a shortcut letter; doubled, it shows as one.
    const QString text = QInputDialog::getText(Owner(), ToQt(title), ToQt(prompt).replace("&", "&&"), QLineEdit::Normal,
                                               ToQt(start), &accepted);
    // Tells a cancel from an empty text that was accepted, which comes back as an empty string.
    return accepted ? std::optional(FromQt(text)) : std::nullopt;
}

std::optional<Colour> AskColour(Colour start)
{
    // A scripted user is shown the start colour as #rrggbb and answers in that form or with a
    // colour name Qt knows. An answer that is empty or cannot be read gives an invalid colour,
    // just as cancelling the dialog does, so one check below covers both ways.
    const QColor colour = g_ScriptedUser.IsPresent()
                              ? QColor(ToQt(AskScriptedUser(Kind::Colour, {}, FromQt(ToQt(start).name())).value_or("")))
                              : QColorDialog::getColor(ToQt(start), Owner(), "Quillon - Colour");
    return colour.isValid() ? std::optional(FromQt(colour)) : std::nullopt;
}

std::optional<Font> AskFont(const Font& start)
{
    if (g_ScriptedUser.IsPresent()) {
        // The answer is a name and a size, as in "Mono,11". Any other number of fields counts as a
        // cancel.
        const QStringList fields = ToQt(AskScriptedUser(Kind::Font, {}, start.name).value_or("")).split(',');
        return fields.size() == 2 ? std::optional(Font{FromQt(fields[0]), fields[1].toInt()}) : std::nullopt;
    }
    bool accepted = false;
    const QFont font = QFontDialog::getFont(&accepted, ToQt(start), Owner(), "Quillon - Font");
    if (!accepted)
        return std::nullopt;
    const std::string family = FromQt(font.family());
    // If the family is still the one that the start name resolves to, the start name is returned,
    // so confirming the dialog does not swap it for the resolved one. The size is held to 6 to 72
    // points; Qt reports -1 for a font sized in pixels, which becomes 6.
    return Font{.name = family == ResolveFontName(start.name) ? start.name : family,
                .points = std::clamp(font.pointSize(), 6, 72),
                .style = (font.bold() ? kBold : 0) | (font.italic() ? kItalic : 0) |
                         (font.underline() ? kUnderline : 0) | (font.strikeOut() ? kStrikeOut : 0)};
}

} // namespace ui
