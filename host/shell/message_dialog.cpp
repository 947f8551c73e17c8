/*
 * Turns a request for a message into a ui::Message, and the button pressed back into a
 * DialogAnswer. The public functions differ in icon, buttons and tick box, and all end in Show.
 */
#include "host/bridge/frontend.h"
#include "host/editor/editor_options.h"
#include "host/toolkit/dialogs.h"

#include <algorithm>

namespace host {
namespace {

struct Choice {
    const char* caption;
    DialogAnswer answer;
};

// The order matters twice: it is the order of the buttons, and Show uses the position to find the
// answer.
std::vector<Choice> ChoicesOf(DialogButtons buttons)
{
    if (buttons == DialogButtons::Ok)
        return {{"OK", DialogAnswer::Ok}};
    std::vector<Choice> choices = {{"&Yes", DialogAnswer::Yes}, {"&No", DialogAnswer::No}};
    if (buttons == DialogButtons::YesNoCancel)
        choices.push_back({"Cancel", DialogAnswer::Cancel});
    return choices;
}

// Someone who needs a large code font needs larger messages too.
ui::Font DialogFont()
{
    // Half the code font's size, with 9 points as the least: 12 gives 7 and so becomes 9, while 20
    // gives 11.
    return ui::InterfaceFont(std::max((g_EditorOptions.font.points + 3) / 2, 9));
}

DialogAnswer Show(std::string_view title, std::string_view text, DialogButtons buttons, std::string_view check_text,
                  bool& ticked, ui::MessageIcon icon)
{
    const std::vector<Choice> choices = ChoicesOf(buttons);
    ui::Message message{std::string(title), std::string(text), {}, std::string(check_text), DialogFont(), icon};
    for (const Choice& choice : choices)
        message.buttons.emplace_back(choice.caption);
    const ui::MessageAnswer answer = ui::ShowMessage(message);
    // Overwritten whatever the caller had in it; the earlier value is not used to preset the box.
    ticked = answer.ticked;
    // The buttons were added in the order of choices, so button 2 of a YesNoCancel question is
    // Cancel.
    return choices[answer.button].answer;
}

} // namespace

// A question has buttons to answer it; a message with OK alone tells.
DialogAnswer ShowMessageDialog(std::string_view title, std::string_view text, DialogButtons buttons,
                               std::string_view check_text, bool& ticked)
{
    const ui::MessageIcon icon =
        buttons != DialogButtons::Ok ? ui::MessageIcon::Question : ui::MessageIcon::Information;
    return Show(title, text, buttons, check_text, ticked, icon);
}

void ShowErrorDialog(std::string_view title, std::string_view text)
{
    // Show needs somewhere to put the tick, but with an empty check text the result is of no
    // interest and is dropped.
    bool ticked = false;
    Show(title, text, DialogButtons::Ok, {}, ticked, ui::MessageIcon::Warning);
}

DialogAnswer ShowMessageDialog(std::string_view title, std::string_view text, DialogButtons buttons)
{
    bool ticked = false;
    return ShowMessageDialog(title, text, buttons, {}, ticked);
}

} // namespace host
