/*
 * Answers questions about the screens, the pointer and the clipboard, and opens folders and web
 * addresses outside the program. When a scripted user is present, locations are recorded instead
 * of opened, and the pointer position may come from the script. The monitors and the clipboard are
 * the real ones in either case. The functions go through QGuiApplication, so the application
 * object must exist first.
 */
#include "host/toolkit/desktop.h"

#include "host/toolkit/qt/conversions.h"
#include "host/toolkit/qt/scripted_user.h"

#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

namespace ui {
namespace {

// Both open functions end here, so a scripted run starts no other program. Local files are
// recorded as plain paths, without the file scheme.
void OpenLocation(const QUrl& url)
{
    if (g_ScriptedUser.IsPresent())
        g_ScriptedUser.opened_locations.push_back(FromQt(url.toString(QUrl::PreferLocalFile)));
    else
        QDesktopServices::openUrl(url);
}

} // namespace

std::vector<Rect> Monitors()
{
    std::vector<Rect> monitors;
    for (const QScreen* screen : QGuiApplication::screens())
        monitors.push_back(FromQt(screen->geometry()));
    return monitors;
}

Rect WorkArea()
{
    return FromQt(QGuiApplication::primaryScreen()->availableGeometry());
}

// Tells whether a window with this top left corner leaves enough on a monitor to grab. Each
// monitor's rectangle, a copy, is shifted by the grip: one spanning x from 0 to 1920 then accepts
// from -60 to about 1860, so a corner at -50 passes and one at 1900 does not.
bool IsPointOnScreen(Point corner)
{
    constexpr Point kGrip{60, 10};
    return std::ranges::any_of(Monitors(), [&](Rect monitor) {
        monitor.x -= kGrip.x;
        monitor.y -= kGrip.y;
        return monitor.Contains(corner);
    });
}

Point MousePosition()
{
    // A scripted user without a pointer position falls through to the real cursor.
    if (g_ScriptedUser.IsPresent() && g_ScriptedUser.pointer)
        return *g_ScriptedUser.pointer;
    return FromQt(QCursor::pos());
}

std::string ClipboardText()
{
    return FromQt(QGuiApplication::clipboard()->text());
}

void SetClipboardText(std::string_view text)
{
    QGuiApplication::clipboard()->setText(ToQt(text));
}

void OpenFolder(std::string_view path)
{
    OpenLocation(QUrl::fromLocalFile(ToQt(path)));
}

void OpenInBrowser(std::string_view url)
{
    OpenLocation(QUrl(ToQt(url)));
}

} // namespace ui
