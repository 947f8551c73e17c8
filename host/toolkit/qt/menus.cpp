/*
 * Builds menus and toolbars and keeps their actions in line with the state of their commands.
 * g_commands has a record per command with one tracked action for each home: popup, menu bar and
 * toolbar. Attach fills in the record while a menu or toolbar is built, and Refresh copies the
 * enabled state and tick to the actions. A triggered action posts its command along with the
 * window it was built for. Rebuilding the menu bar or popup first forgets that home's actions, and
 * a menu about to open refreshes the ticks.
 */
#include "host/toolkit/menus.h"

#include "common/text/split.h"
#include "host/toolkit/qt/command_actions.h"
#include "host/toolkit/qt/conversions.h"
#include "host/toolkit/qt/frame.h"

#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

#include <map>

namespace ui {
namespace {

// The values index the arrays in CommandView, so kHomeCount must stay last. A new home also needs
// an entry in the initialiser of available, where a missing one would mean false, and in the loop
// in Refresh.
enum Home { kPopup, kMenuBar, kToolbar, kHomeCount };

struct CommandView {
    bool enabled = true;
    std::function<bool()> is_ticked;
    // These become null by themselves when Qt deletes an action. If a command appears twice in one
    // home, the later action takes the slot; the earlier one still posts the command but is no
    // longer refreshed.
    QPointer<QAction> actions[kHomeCount];
    bool available[kHomeCount] = {true, true, true}; // as the menu that holds the item was described
};

// Records outlast the menus, so a state set before a menu exists is applied as soon as its action
// is attached.
std::map<Command, CommandView> g_commands;
QPointer<QMenu> g_popup;

void Refresh(const CommandView& view)
{
    for (const Home home : {kPopup, kMenuBar, kToolbar}) {
        QAction* action = view.actions[home];
        if (!action)
            continue;
        // Both must agree: a command that is enabled can still be grey in a popup whose item was
        // described as disabled, while its menu bar action stays active.
        action->setEnabled(view.enabled && view.available[home]);
        // A toolbar action got its checkable flag from the button's toggle setting, which must not
        // be overwritten here.
        if (home != kToolbar)
            action->setCheckable(bool(view.is_ticked));
        if (view.is_ticked)
            action->setChecked(view.is_ticked());
    }
}

void Attach(QAction* action, Command command, Home home, bool available, HostWindowId window)
{
    QObject::connect(action, &QAction::triggered, [command, window] { PostCommand(command, window); });
    CommandView& view = g_commands[command];
    view.actions[home] = action;
    view.available[home] = available;
    Refresh(view);
}

// An item with a command becomes an action. Without one, an empty text makes a separator and any
// other text a submenu, filled by recursion for the same home and window.
void Fill(QMenu& menu, const Menu& items, Home home, HostWindowId window)
{
    QObject::connect(&menu, &QMenu::aboutToShow, RefreshTicks);
    for (const MenuItem& item : items) {
        if (item.command != Command::None)
            Attach(menu.addAction(ToQt(item.text)), item.command, home, item.enabled, window);
        else if (item.text.empty())
            menu.addSeparator();
        else
            Fill(*menu.addMenu(ToQt(item.text)), item.items, home, window);
    }
}

// The pointers cannot be left to clear themselves: old menu bar actions live on until deleteLater
// takes effect, and commands absent from the new menu would keep pointing at them.
void ForgetActions(Home home)
{
    for (auto& [command, view] : g_commands)
        view.actions[home] = nullptr;
}

QWidget* ButtonOf(QAction* action)
{
    // The cast relies on CreateToolbar making its actions through the toolbar's addAction, which
    // makes the toolbar their parent.
    return static_cast<QToolBar*>(action->parent())->widgetForAction(action);
}

constexpr char kCaptionedWidth[] = "quillon_captioned_width";

// A toolbar too narrow for its captions shows its buttons' icons alone, each with its tip, rather than folding the
// last of them into an overflow menu that only a small mark shows.
class CaptionFolder : public QObject {
public:
    // The toolbar is the parent and so deletes this object, which is why CreateToolbar keeps no
    // pointer to it.
    explicit CaptionFolder(QToolBar* toolbar) : QObject(toolbar), toolbar_(toolbar)
    {
        toolbar->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            Refit();
        // False lets the toolbar go on to handle the resize itself.
        return false;
    }

private:
    void Refit()
    {
        // The layout's hint is the room for every button as they are shown now; with captions, it is kept.
        const bool captioned = toolbar_->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
        if (captioned)
            captioned_width_ = toolbar_->sizeHint().width();
        // With a captioned width of 620, shrinking to 500 drops the captions and growing to 640
        // brings them back. The width is not measured while icons stand alone, as their smaller
        // hint would restore the captions too early.
        const bool fits = toolbar_->width() >= captioned_width_;
        if (fits == captioned)
            return;
        toolbar_->setToolButtonStyle(fits ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        // A button kept wide for another caption is as wide as its icon without one.
        for (QToolButton* button : toolbar_->findChildren<QToolButton*>()) {
            if (const QVariant width = button->property(kCaptionedWidth); !width.isValid()) {
                continue;
            } else if (fits) {
                button->setFixedWidth(width.toInt());
            } else {
                // setFixedWidth set both limits, so both have to be released.
                button->setMinimumWidth(0);
                button->setMaximumWidth(QWIDGETSIZE_MAX);
            }
        }
    }

    QToolBar* toolbar_;
    int captioned_width_ = 0;
};

} // namespace

std::string EscapeCaption(std::string_view text)
{
    // Qt takes a single ampersand as the mark of a shortcut letter, so "Save & Exit" must be
    // passed as "Save && Exit" to show one.
    return common::ReplaceAll(text, "&", "&&");
}

void SetMenuBar(const Menu& menus)
{
    const Frame* frame = FindFrame(HostWindowId::Main);
    if (!frame)
        return;
    QMenuBar* bar = frame->menuBar();
    ForgetActions(kMenuBar);
    // Clearing removes the entries but leaves the QMenu objects as children of the bar, so they
    // are deleted separately.
    bar->clear();
    // One of them may be open at this moment.
    for (QMenu* old : bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        old->deleteLater();
    for (const MenuItem& menu : menus)
        Fill(*bar->addMenu(ToQt(menu.text)), menu.items, kMenuBar, HostWindowId::Main);
}

void ShowPopupMenu(Window window, const Menu& menu, std::optional<Point> place)
{
    ForgetActions(kPopup);
    // popup() returns while the menu is still open, so the menu is kept in a global and deleted
    // when the next one is shown.
    delete g_popup;
    g_popup = new QMenu(FindFrame(window.id));
    Fill(*g_popup, menu, kPopup, window.id);
    g_popup->popup(place ? ToQt(*place) : QCursor::pos());
}

void CreateToolbar(Window window, const std::vector<ToolbarButton>& buttons)
{
    Frame* frame = FindFrame(window.id);
    if (!frame)
        return;
    QToolBar* toolbar = frame->addToolBar(QString());
    toolbar->setMovable(false);
    toolbar->setIconSize({kToolbarIconSize, kToolbarIconSize});
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolbar->setFont(ToQt(ToolbarCaptionFont()));
    for (const ToolbarButton& button : buttons) {
        if (button.command == Command::None) {
            toolbar->addSeparator();
            continue;
        }
        QAction* action = toolbar->addAction(MakeIcon(button.icon), QString());
        // Set before Attach, whose Refresh may already tick the action.
        action->setCheckable(button.toggle);
        Attach(action, button.command, kToolbar, true, window.id);
        // Has to follow Attach, because the text is set on the action found through g_commands.
        SetToolbarButtonText(button.command, button.caption, button.tip);
    }
    new CaptionFolder(toolbar);
}

void SetToolbarButtonText(Command command, std::string_view caption, std::string_view tip)
{
    if (QAction* action = FindToolbarAction(command)) {
        action->setText(ToQt(caption));
        action->setToolTip(ToQt(tip));
    }
}

// Puts the wider caption in for a moment to measure the button, then fixes that width and restores
// the text, so the button keeps its size when captions change. The width is also stored as a
// property, from which CaptionFolder restores it after showing icons alone.
void FitToolbarButtonCaptions(Command command, std::string_view wider_caption)
{
    QAction* action = FindToolbarAction(command);
    if (!action)
        return;
    const QString caption = action->text();
    action->setText(ToQt(wider_caption));
    QWidget* button = ButtonOf(action);
    const int width = button->sizeHint().width();
    button->setFixedWidth(width);
    button->setProperty(kCaptionedWidth, width);
    action->setText(caption);
}

void EnableCommand(Command command, bool enabled)
{
    CommandView& view = g_commands[command];
    view.enabled = enabled;
    Refresh(view);
}

void TickWhen(Command command, std::function<bool()> is_ticked)
{
    // Nothing is redrawn here; the tick appears at the next Refresh, for example when a menu
    // opens.
    g_commands[command].is_ticked = std::move(is_ticked);
}

void SetMenuText(Command command, std::string_view text)
{
    if (QAction* action = g_commands[command].actions[kMenuBar])
        action->setText(ToQt(text));
}

// Both functions keep a reference to the flag, so it must live as long as the command can be used.
// It is flipped before the handler runs, which therefore sees the new value.
void OnToggle(Command command, bool& flag, Handler changed)
{
    TickWhen(command, [&flag] { return flag; });
    OnCommand(command, [&flag, changed](const Event& event) {
        flag = !flag;
        changed(event);
    });
}

void RefreshTicks()
{
    for (const auto& [command, view] : g_commands)
        Refresh(view);
}

QAction* FindMenuAction(Command command)
{
    const CommandView& view = g_commands[command];
    Refresh(view);
    // A popup on screen takes precedence over the menu bar. The result is null if the command has
    // no action in the chosen home.
    const bool in_popup = g_popup && g_popup->isVisible() && view.actions[kPopup];
    return view.actions[in_popup ? kPopup : kMenuBar];
}

QAction* FindToolbarAction(Command command)
{
    return g_commands[command].actions[kToolbar];
}

} // namespace ui
