// Where the robot stands in for the user. Empty outside tests.
#pragma once

#include "host/toolkit/robot.h"

#include <optional>

class QDialog;

namespace ui {

struct ScriptedUser {
    robot::DialogResponder answer;
    std::function<void(QDialog& window, const Message& message)> work_message;
    std::vector<std::string> opened_locations;
    std::optional<Point> pointer; // where the robot's mouse was last

    bool IsPresent() const { return bool(answer); }
};

inline ScriptedUser g_ScriptedUser;

} // namespace ui
