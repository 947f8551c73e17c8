// Modal dialogs. No event is handled while one is open. Those that ask for something give nothing when cancelled.
#pragma once

#include "host/toolkit/font.h"
#include "host/toolkit/geometry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

enum class MessageIcon { None, Information, Question, Warning };

struct Message {
    std::string title;
    std::string text;
    std::vector<std::string> buttons; // Return presses the first; Escape and the close box press the last
    std::string check_text;           // empty: no check box
    Font font;
    MessageIcon icon = MessageIcon::None;
};

struct MessageAnswer {
    int button;
    bool ticked;
};

// Sized to its text; a long one scrolls.
MessageAnswer ShowMessage(const Message& message);

// Patterns are written "Text files (*.txt)|*.txt|All files (*.*)|*.*". `start` is a folder or a file.
std::optional<std::string> AskOpenFile(std::string_view title, std::string_view start, std::string_view patterns);
std::vector<std::string> AskOpenFiles(std::string_view title, std::string_view start, std::string_view patterns);

// Under the first pattern, a name without an extension gets that pattern's. Replacing a file is confirmed.
std::optional<std::string> AskSaveFile(std::string_view title, std::string_view start, std::string_view patterns);

std::optional<std::string> AskFolder(std::string_view title, std::string_view start);
std::optional<std::string> AskText(std::string_view title, std::string_view prompt, std::string_view start = {});
std::optional<Colour> AskColour(Colour start);
std::optional<Font> AskFont(const Font& start);

} // namespace ui
