#include "host/bridge/devices/core_asks.h"

#include <map>

namespace host {
namespace {

// Made on first use, since the answerers register themselves while the program's constants are initialised.
std::map<CoreAsk, CoreAnswer (*)(int)>& Answers()
{
    static std::map<CoreAsk, CoreAnswer (*)(int)> answers;
    return answers;
}

} // namespace

CoreAnswerer::CoreAnswerer(CoreAsk ask, CoreAnswer (*answer)(int))
{
    Answers().emplace(ask, answer);
}

CoreAnswer AskCore(CoreAsk ask, int argument)
{
    const auto found = Answers().find(ask);
    return found == Answers().end() ? std::nullopt : found->second(argument);
}

} // namespace host
