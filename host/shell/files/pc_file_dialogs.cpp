// The PC's file dialogs, as the host interpreter's transfers ask for them.
#include "host/interpreter/frontend.h"
#include "host/toolkit/dialogs.h"

namespace host {

std::optional<std::string> AskPcSaveFile(std::string_view title, std::string_view start, std::string_view patterns)
{
    return ui::AskSaveFile(title, start, patterns);
}

std::optional<std::string> AskPcOpenFile(std::string_view title, std::string_view start, std::string_view patterns)
{
    return ui::AskOpenFile(title, start, patterns);
}

std::vector<std::string> AskPcOpenFiles(std::string_view title, std::string_view start, std::string_view patterns)
{
    return ui::AskOpenFiles(title, start, patterns);
}

} // namespace host
