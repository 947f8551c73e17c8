// A user without hands or a display, for tests. It acts through the same paths as the mouse and the keyboard, so
// what it does only queues events. An action gives false when a user could not have done it.
#pragma once

#include "host/toolkit/dialogs.h"
#include "host/toolkit/menus.h"

namespace ui::robot {

struct CommandState {
    std::string text;
    bool enabled;
    bool ticked;
    Rect bounds; // of a toolbar button
};

// In the open pop-up menu or else the menu bar.
std::optional<CommandState> FindMenuItem(Command command);
bool ChooseMenuItem(Command command);

std::optional<CommandState> FindToolbarButton(Command command);
bool ClickToolbarButton(Command command);

bool Click(Gadget button_or_check_box);
bool Choose(Gadget combo_list_or_tabs, int index);
bool DoubleClickRow(List list, int row);
bool RightClickRow(List list, int row);
bool Slide(RangeGadget gadget, int value);
void SelectText(TextEditor editor, int first, int length);

// A button, a move, a double click or one notch of the wheel towards the user. A click is LeftDown and LeftUp.
bool Mouse(Gadget gadget, EventType type, Point position);

// Gives the gadget the focus and types; "\n" is Return.
bool Type(Gadget gadget, std::string_view text);
void KeyDown(Window window, KeyCombination keys);
void KeyUp(Window window, KeyCombination keys);

void ClickCloseBox(Window window);
void DropFiles(Window window, const std::vector<std::string>& paths);

struct Dialog {
    enum class Kind { Message, OpenFile, SaveFile, Folder, Text, Colour, Font };
    Kind kind;
    std::string title;
    std::string text;      // the message, the prompt or the proposed path
    Size size;             // of a message's window
    bool has_icon = false; // a message's, beside its text
    MessageIcon icon = MessageIcon::None; // the one that the message asked for
};

// A message takes a button's caption, "Return" or "Escape", with "+" in front to tick the check box first.
// The others take a path, a text, "#RRGGBB" or "name,points". Nothing cancels the dialog.
using DialogResponder = std::function<std::optional<std::string>(const Dialog&)>;
void AnswerDialogsWith(DialogResponder responder);

// The folders and addresses that would have been opened since AnswerDialogsWith was called.
const std::vector<std::string>& OpenedLocations();

Picture Capture(Gadget gadget);
Picture Capture(Window window);

// One line for each caption that does not fit its gadget and each gadget that sticks out of its container.
std::vector<std::string> FindClippedGadgets(Window window);

// One line for each gadget of a fixed number that lies in another window than the one whose block holds its number.
std::vector<std::string> FindGadgetsOutsideTheirWindow();

} // namespace ui::robot
