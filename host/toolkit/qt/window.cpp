#include "host/toolkit/desktop.h"
#include "host/toolkit/qt/conversions.h"
#include "host/toolkit/qt/event_queue.h"
#include "host/toolkit/qt/frame.h"
#include "host/toolkit/qt/registry.h"
#include "host/toolkit/qt/text_line.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>

#include <map>

namespace ui {
namespace {

constexpr int kWindowMargin = 10;

std::map<HostWindowId, QPointer<Frame>> g_frames;

bool IsResizable(WindowStyle style)
{
    return style == WindowStyle::Main || style == WindowStyle::Resizable;
}

// A dialog or a small tool belongs to the main window: on X11 it is transient for it, so the window manager keeps it
// above the main window and minimises it with it. The tool windows are windows of their own, stacked and minimised
// as the user chooses, above the others only while their Always On Top box is ticked.
bool IsOwned(WindowStyle style)
{
    return style == WindowStyle::Dialog || style == WindowStyle::SmallTool;
}

Qt::WindowFlags FlagsOf(WindowStyle style)
{
    constexpr Qt::WindowFlags kCaption =
        Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    switch (style) {
    case WindowStyle::Main: return Qt::Window;
    case WindowStyle::Resizable: return Qt::Window | kCaption | Qt::WindowMinMaxButtonsHint;
    case WindowStyle::Tool:
    case WindowStyle::Device: return Qt::Window | kCaption | Qt::WindowMinimizeButtonHint;
    case WindowStyle::Dialog: return Qt::Dialog | kCaption;
    case WindowStyle::SmallTool: return Qt::Tool | kCaption;
    }
    return Qt::Window;
}

std::vector<std::string> DroppedFiles(const QDropEvent& drop)
{
    std::vector<std::string> files;
    for (const QUrl& url : drop.mimeData()->urls()) {
        if (url.isLocalFile())
            files.push_back(FromQt(url.toLocalFile()));
    }
    return files;
}

// Qt would bring the layouts up to date only from the event loop.
void RefreshLayouts(Frame& frame)
{
    for (QWidget* child : frame.findChildren<QWidget*>()) {
        if (child->window() == &frame)
            child->updateGeometry();
    }
    for (QLayout* layout : frame.centralWidget()->findChildren<QLayout*>())
        layout->invalidate();
}

void CentreOn(Frame& frame, QPoint centre)
{
    QRect place(QPoint(), frame.frameSize());
    place.moveCenter(centre);
    // The title bar must stay within reach.
    const QScreen* screen = QGuiApplication::screenAt(centre);
    const QRect area = (screen ? screen : QGuiApplication::primaryScreen())->availableGeometry();
    frame.move(std::max(place.x(), area.x()), std::max(place.y(), area.y()));
}

// A window manager shortens a title that does not fit in its bar by cutting out its middle ("C...racter LCD"), so
// a window of a fixed size is at least as wide as its title in a bold caption font, beside the icon and the three
// buttons. One that can be resized keeps the width that the user or the layout gave it, whatever its title says.
int TitleWidth(const Frame& frame)
{
    constexpr int kIconAndButtons = 120;
    if (IsResizable(frame.style))
        return 0;
    QFont caption = frame.font();
    caption.setBold(true);
    return QFontMetrics(caption).horizontalAdvance(frame.windowTitle()) + kIconAndButtons;
}

// Device windows come several at a time, so those without a place of their own stand in a cascade down from the
// main window's code pane, each a title bar lower than the last, so that no later one covers an earlier one's title
// bar, nor any of them the main window's menu bar and toolbar. A tall window may then reach below the screen; its
// title bar does not. Only when the title bars have filled the screen's height does the cascade start again at the
// top, a column further right. A window takes the first place of the cascade that no open device window holds, so
// the cascade closes up again as they are closed.
void PlaceInCascade(Frame& frame)
{
    constexpr int kStep = 28;    // more than a title bar
    constexpr int kColumn = 240; // between two columns' first windows
    constexpr int kGap = 4;
    constexpr int kRoomToSpare = 3 * kStep; // so that the screen's edge moves none of the first rows

    const Frame* main = FindFrame(HostWindowId::Main);
    const QRect area = (main ? main->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    QPoint start = area.topLeft();
    if (main) {
        const QRect beside = main->frameGeometry();
        const bool has_room = area.right() - beside.right() - kGap >= frame.frameSize().width() + kRoomToSpare;
        start = QPoint(has_room ? beside.right() + 1 + kGap : beside.left() + kStep,
                       main->centralWidget()->mapToGlobal(QPoint()).y());
    }
    const int rows = std::max((area.bottom() - start.y()) / kStep - 1, 1);
    const int widest_left = std::max(area.left(), area.right() - frame.frameSize().width());
    const auto corner_of = [&](int place) {
        const QPoint corner = start + QPoint(place / rows * kColumn + place % rows * kStep, place % rows * kStep);
        return QPoint(std::clamp(corner.x(), area.left(), widest_left), std::max(corner.y(), area.top()));
    };
    const auto is_taken = [&](QPoint corner) {
        return std::ranges::any_of(g_frames, [&](const auto& entry) {
            const Frame* other = entry.second.data();
            // The screen's edge may have moved a window of the same row and column left.
            return other && other != &frame && other->style == WindowStyle::Device && other->isVisible() &&
                   other->pos().y() == corner.y() && std::abs(other->pos().x() - corner.x()) < kColumn / 2;
        });
    };
    int place = 0;
    while (is_taken(corner_of(place)) && place < rows * 8)
        ++place;
    frame.move(corner_of(place));
}

// A window manager may put a window that comes up without the focus behind the one that has it; openbox does, and
// for a moment after the user's last key or click it also lets no window raise itself. Such a window comes up in
// front all the same: raised once the manager has taken it in, which its first exposure tells, and once more after
// that moment.
class RaiseWhenExposed : public QObject {
public:
    explicit RaiseWhenExposed(Frame& frame) : QObject(frame.windowHandle()), frame_(&frame)
    {
        frame.windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        constexpr int kRaiseAgainMs = 600;
        if (event->type() != QEvent::Expose || !frame_ || !frame_->windowHandle()->isExposed())
            return false;
        frame_->raise();
        QTimer::singleShot(kRaiseAgainMs, frame_, [frame = frame_] {
            if (frame && frame->isVisible())
                frame->raise();
        });
        deleteLater();
        return false;
    }

private:
    QPointer<Frame> frame_;
};

void Reveal(Frame& frame, bool take_focus)
{
    frame.setAttribute(Qt::WA_ShowWithoutActivating, !take_focus);
    if (frame.isMinimized())
        frame.setWindowState(frame.windowState() & ~Qt::WindowMinimized);
    if (!frame.testAttribute(Qt::WA_Moved) && frame.style == WindowStyle::Device)
        PlaceInCascade(frame);
    else if (!frame.testAttribute(Qt::WA_Moved))
        Window(frame.id).CenterOnMainWindow();
    frame.show();
    if (!take_focus && frame.windowHandle())
        new RaiseWhenExposed(frame);
}

TextLine* FindStatusField(HostWindowId window, int field)
{
    const Frame* frame = FindFrame(window);
    return frame && size_t(field) < frame->status_fields.size() ? frame->status_fields[field] : nullptr;
}

} // namespace

Frame::Frame(HostWindowId id, WindowStyle style)
    : QMainWindow(IsOwned(style) ? FindFrame(HostWindowId::Main) : nullptr), id(id), style(style)
{
    setWindowFlags(FlagsOf(style));
    setContextMenuPolicy(Qt::NoContextMenu);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setCentralWidget(new QWidget);
}

bool Frame::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Close:
        event->ignore();
        PostWindowEvent(id, EventKind::CloseRequested);
        return true;
    case QEvent::Move: PostWindowEvent(id, EventKind::Moved); break;
    case QEvent::Resize: PostWindowEvent(id, EventKind::Resized); break;
    case QEvent::WindowActivate: PostWindowEvent(id, EventKind::Activated); break;
    case QEvent::WindowDeactivate: PostWindowEvent(id, EventKind::Deactivated); break;
    case QEvent::Wheel:
        PostEvent(
            {.kind = EventKind::Wheel, .window = id, .wheel = static_cast<QWheelEvent*>(event)->angleDelta().y()});
        return true;
    case QEvent::DragEnter:
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const std::vector<std::string> files = DroppedFiles(*drop);
        drop->setDropAction(Qt::CopyAction);
        drop->setAccepted(!files.empty());
        if (event->type() == QEvent::Drop && !files.empty())
            PostEvent({.kind = EventKind::FilesDropped, .window = id, .files = files});
        return true;
    }
    default: break;
    }
    return QMainWindow::event(event);
}

Frame* FindFrame(HostWindowId id)
{
    const auto found = g_frames.find(id);
    return found == g_frames.end() ? nullptr : found->second.data();
}

HostWindowId WindowIdOf(const QWidget* widget)
{
    const auto* frame = dynamic_cast<const Frame*>(widget->window());
    return frame ? frame->id : HostWindowId::None;
}

void Window::Create(std::string_view title, Size size, WindowStyle style, Item content) const
{
    Destroy();
    auto* frame = new Frame(id, style);
    g_frames[id] = frame;
    SetTitle(title);
    InstallContent(frame->centralWidget(), content, kWindowMargin);
    Resize(size);
    if (style == WindowStyle::Main)
        CentreOn(*frame, QGuiApplication::primaryScreen()->availableGeometry().center());
}

void Window::Destroy() const
{
    const ProgramChange change;
    // The main window's end is every window's end, whether it owns them or not.
    if (id == HostWindowId::Main) {
        for (auto& [other, frame] : g_frames) {
            if (other != id && frame && !frame->parent())
                delete frame.data();
        }
    }
    delete FindFrame(id);
}

bool Window::Exists() const
{
    return FindFrame(id);
}

void Window::Show(bool shown) const
{
    Frame* frame = FindFrame(id);
    if (frame && shown) {
        Reveal(*frame, frame->style != WindowStyle::Device);
    } else if (frame && frame->isVisible()) {
        // Said again, so that the window manager puts it back here.
        frame->move(frame->pos());
        frame->hide();
    }
}

void Window::ShowWithoutFocus() const
{
    if (Frame* frame = FindFrame(id))
        Reveal(*frame, false);
}

void Window::Activate() const
{
    if (Frame* frame = FindFrame(id)) {
        Reveal(*frame, true);
        frame->raise();
        frame->activateWindow();
    }
}

bool Window::IsShown() const
{
    const Frame* frame = FindFrame(id);
    return frame && frame->isVisible();
}

bool Window::IsActive() const
{
    const Frame* frame = FindFrame(id);
    return frame && frame == QApplication::activeWindow();
}

bool Window::IsUnderMouse() const
{
    const Frame* frame = FindFrame(id);
    return frame && frame->isVisible() && frame->underMouse();
}

void Window::Maximise() const
{
    if (Frame* frame = FindFrame(id))
        frame->setWindowState(Qt::WindowMaximized);
}

void Window::Restore() const
{
    if (Frame* frame = FindFrame(id))
        frame->setWindowState(Qt::WindowNoState);
}

bool Window::IsMaximised() const
{
    const Frame* frame = FindFrame(id);
    return frame && frame->isMaximized();
}

bool Window::IsMinimised() const
{
    const Frame* frame = FindFrame(id);
    return frame && frame->isMinimized();
}

std::string Window::Title() const
{
    const Frame* frame = FindFrame(id);
    return frame ? FromQt(frame->windowTitle()) : std::string();
}

void Window::SetTitle(std::string_view title) const
{
    Frame* frame = FindFrame(id);
    if (!frame)
        return;
    frame->setWindowTitle(ToQt(title));
    if (frame->width() < TitleWidth(*frame) && frame->centralWidget()->layout())
        Resize({frame->width(), frame->height()});
}

void Window::SetAlwaysOnTop(bool on_top) const
{
    Frame* frame = FindFrame(id);
    if (!frame || on_top == IsAlwaysOnTop())
        return;
    // QWidget::setWindowFlag would hide the window and lose its place.
    frame->overrideWindowFlags(frame->windowFlags().setFlag(Qt::WindowStaysOnTopHint, on_top));
    if (QWindow* native = frame->windowHandle())
        native->setFlag(Qt::WindowStaysOnTopHint, on_top);
}

bool Window::IsAlwaysOnTop() const
{
    const Frame* frame = FindFrame(id);
    return frame && frame->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

Rect Window::Bounds() const
{
    const Frame* frame = FindFrame(id);
    return frame ? FromQt(QRect(frame->pos(), frame->size())) : Rect();
}

void Window::Move(Point place) const
{
    if (Frame* frame = FindFrame(id))
        frame->move(ToQt(place));
}

void Window::Resize(Size size) const
{
    Frame* frame = FindFrame(id);
    if (!frame)
        return;
    RefreshLayouts(*frame);
    const QSize natural = frame->sizeHint();
    const QSize wanted =
        QSize(size.width > 0 ? size.width : natural.width(), size.height > 0 ? size.height : natural.height())
            .expandedTo(frame->minimumSizeHint())
            .expandedTo({TitleWidth(*frame), 0});
    if (IsResizable(frame->style))
        frame->resize(wanted);
    else
        frame->setFixedSize(wanted);
}

void Window::SetMinimumSize(Size size) const
{
    if (Frame* frame = FindFrame(id))
        frame->setMinimumSize(ToQt(size));
}

void Window::CenterOnMainWindow() const
{
    Frame* frame = FindFrame(id);
    const Frame* main = FindFrame(HostWindowId::Main);
    if (frame && main)
        CentreOn(*frame, main->frameGeometry().center());
}

Size Window::ContentSize() const
{
    Frame* frame = FindFrame(id);
    if (!frame)
        return {};
    frame->layout()->activate();
    return FromQt(frame->centralWidget()->size());
}

void Window::Adopt(Gadget gadget) const
{
    const Frame* frame = FindFrame(id);
    QWidget* widget = FindWidget(gadget.id);
    if (frame && widget)
        MoveInto(widget, frame->centralWidget());
}

void Window::CreateStatusBar(const std::vector<int>& field_widths) const
{
    Frame* frame = FindFrame(id);
    if (!frame)
        return;
    frame->statusBar()->setSizeGripEnabled(false);
    // The style frames each field a little lower than its text, which leaves a strip of frames under the texts.
    frame->statusBar()->setStyleSheet("QStatusBar::item { border: none; }");
    for (const int width : field_widths) {
        auto* field = new TextLine({}, Align::Left);
        field->KeepSize({width, field->fontMetrics().height() + 6});
        field->setContentsMargins(6, 0, 6, 0);
        field->setSizePolicy(width > 0 ? QSizePolicy::Maximum : QSizePolicy::Ignored, QSizePolicy::Fixed);
        frame->statusBar()->addPermanentWidget(field, width > 0 ? 0 : 1);
        frame->status_fields.push_back(field);
    }
}

void Window::SetStatusText(int field, std::string_view text) const
{
    TextLine* line = FindStatusField(id, field);
    if (!line)
        return;
    line->SetText(ToQt(text));
    // A long message takes room from the field that has no width of its own.
    if (line->sizePolicy().horizontalPolicy() == QSizePolicy::Maximum)
        line->FitKeptWidthToText();
}

std::string Window::StatusText(int field) const
{
    const TextLine* line = FindStatusField(id, field);
    return line ? FromQt(line->Text()) : std::string();
}

void Window::FillStatusField(int field, Item gadget) const
{
    if (TextLine* line = FindStatusField(id, field)) {
        line->setContentsMargins({});
        line->setFixedSize(line->sizeHint());
        InstallContent(line, gadget, 0);
    }
}

void Window::AcceptDroppedFiles() const
{
    if (Frame* frame = FindFrame(id))
        frame->setAcceptDrops(true);
}

} // namespace ui
