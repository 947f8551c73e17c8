#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/core/run/run_state.h"
#include "tests/app/support/app_test.h"

namespace {

namespace robot = ui::robot;
using HostRun = test::AppTest;

// The loop of a FUNCTION runs in a nested loop of its own, which must still let the window's commands through.
// They are queued before the loop starts, since this test's own code runs only between turns of the main loop.
void StopsAnEndlessLoop(test::AppTest& app, std::string_view program)
{
    app.Start();
    app.SetProgram(program);
    host::g_ForceHostInterpreter = true;
    ui::RunCommand(ui::Command::Run);
    ASSERT_TRUE(host::IsRunActive());
    EXPECT_TRUE(robot::ChooseMenuItem(ui::Command::WindowConsole));
    EXPECT_TRUE(robot::ClickToolbarButton(ui::Command::Stop));
    ASSERT_TRUE(app.RunUntilStopped());
    EXPECT_TRUE(ui::kConsoleWindow.IsShown());
}

TEST_F(HostRun, AnEndlessLoopLeavesTheMenusAndStopWorking)
{
    StopsAnEndlessLoop(*this, "DO : LOOP\n");
}

TEST_F(HostRun, AnEndlessLoopInsideAFunctionLeavesTheMenusAndStopWorking)
{
    StopsAnEndlessLoop(*this, "x = f()\nFUNCTION f()\n  DO : LOOP\nEND FUNCTION\n");
}

} // namespace
