#include "host/shell/commands/icons.h"

namespace host {
namespace {

using ui::Colour;
using ui::kWhite;
using ui::Painter;

constexpr Colour kBlue{30, 100, 220};
constexpr Colour kGrey{90, 90, 90};
constexpr Colour kRed{210, 40, 40};
constexpr Colour kDark{40, 40, 40};

void DrawPage(Painter& painter, ui::RectF page, Colour outline)
{
    painter.FillRect(page, kWhite, 1.5);
    painter.OutlineRect(page, outline, 1.5, 1);
}

void DrawOpen(Painter& painter)
{
    painter.FillPolygon({{2, 5}, {9, 5}, {11, 7}, {21, 7}, {21, 20}, {2, 20}}, {205, 148, 28});
    painter.FillPolygon({{4.5, 10}, {23.5, 10}, {21, 20}, {2, 20}}, {240, 188, 62});
}

void DrawSave(Painter& painter)
{
    painter.FillRect({3, 3, 18, 18}, {50, 90, 170}, 2);
    painter.FillRect({7, 4, 10, 5}, kWhite);
    painter.FillRect({13, 5, 2, 3}, {50, 90, 170});
    painter.FillRect({6, 13, 12, 7}, kWhite);
}

void DrawDeploy(Painter& painter)
{
    painter.FillRect({4, 14, 16, 8}, {40, 120, 70}, 1.5);
    painter.Line({12, 3}, {12, 8}, kBlue, 3);
    painter.FillPolygon({{7, 8}, {17, 8}, {12, 13}}, kBlue);
}

void DrawPause(Painter& painter)
{
    for (const int x : {6, 14})
        painter.FillRect({x, 4, 5, 16}, {230, 150, 0}, 1);
}

void DrawStep(Painter& painter)
{
    painter.FillRect({4, 19, 16, 2}, kGrey);
    painter.Line({12, 3}, {12, 12}, kBlue, 3);
    painter.FillPolygon({{6, 11}, {18, 11}, {12, 17}}, kBlue);
}

void DrawStepOver(Painter& painter)
{
    painter.FillRect({8, 18, 8, 3}, kGrey);
    painter.Curve({4, 15}, {4, 3}, {18, 3}, {18, 11}, kBlue, 2.5);
    painter.FillPolygon({{13, 10}, {23, 10}, {18, 17}}, kBlue);
}

void DrawTrace(Painter& painter)
{
    for (const int y : {5, 11, 17})
        painter.FillRect({10, y, 12, 2}, kGrey);
    painter.FillPolygon({{2, 8}, {8, 12}, {2, 16}}, kBlue);
}

void DrawClear(Painter& painter)
{
    painter.FillRect({2, 3, 16, 14}, kDark, 1.5);
    painter.Line({13, 13}, {21, 21}, kRed, 3);
    painter.Line({21, 13}, {13, 21}, kRed, 3);
}

void DrawCopySelected(Painter& painter)
{
    DrawPage(painter, {4, 2, 16, 20}, kGrey);
    for (const int y : {6, 16})
        painter.FillRect({7, y, 10, 2}, {150, 150, 150});
    painter.FillRect({6, 10, 12, 4}, kBlue);
}

void DrawCopyAll(Painter& painter)
{
    DrawPage(painter, {3, 3, 12, 15}, kGrey);
    DrawPage(painter, {9, 7, 12, 15}, kBlue);
}

void DrawNoEntry(Painter& painter)
{
    painter.FillCircle({12, 12}, 9, {200, 30, 30});
    painter.FillRect({6, 10, 12, 4}, kWhite);
}

void DrawLetter(Painter& painter)
{
    constexpr Colour kInk{30, 60, 160};
    painter.Polyline({{4, 21}, {12, 3}, {20, 21}}, kInk, 2.5);
    painter.Line({7.5, 14}, {16.5, 14}, kInk, 2.5);
}

void DrawColours(Painter& painter)
{
    painter.FillCircle({8, 9}, 5, {0, 200, 0});
    painter.FillCircle({16, 9}, 5, {240, 170, 0});
    painter.FillCircle({12, 17}, 5, kDark);
}

} // namespace

void DrawToolbarIcon(Painter& painter, ui::Command command)
{
    using enum ui::Command;
    switch (command) {
    case New: return DrawPage(painter, {5, 2, 14, 20}, kGrey);
    case Open: return DrawOpen(painter);
    case Save:
    case ConsoleSave: return DrawSave(painter);
    case CheckProgram: return painter.Polyline({{4, 13}, {10, 19}, {20, 5}}, {30, 150, 60}, 3.5);
    case Deploy: return DrawDeploy(painter);
    case Run: return painter.FillPolygon({{6, 3}, {21, 12}, {6, 21}}, {30, 160, 60});
    case Pause: return DrawPause(painter);
    case Break: return painter.FillCircle({12, 12}, 8, kRed);
    case Stop: return painter.FillRect({5, 5, 14, 14}, {170, 20, 20}, 1.5);
    case Step: return DrawStep(painter);
    case StepBack: return painter.Transformed({24, 24}, 1, 180, [&] { DrawStep(painter); });
    case StepOver: return DrawStepOver(painter);
    case Trace: return DrawTrace(painter);
    case ConsoleClear: return DrawClear(painter);
    case ConsoleCopySelected: return DrawCopySelected(painter);
    case ConsoleCopyAll: return DrawCopyAll(painter);
    case ConsoleSendCtrlC: return DrawNoEntry(painter);
    case ConsoleFont: return DrawLetter(painter);
    case ConsoleColours: return DrawColours(painter);
    default: return;
    }
}

// A chip with a Q on it.
void DrawApplicationIcon(Painter& painter)
{
    for (const int along : {6, 11, 16}) {
        painter.FillRect({along, 0, 2, 24}, {214, 172, 62}, 0.8);
        painter.FillRect({0, along, 24, 2}, {214, 172, 62}, 0.8);
    }
    painter.FillRect({3, 3, 18, 18}, {18, 110, 66}, 3);
    painter.OutlineCircle({12, 11.6}, 4.6, kWhite, 2);
    painter.Line({13, 13.4}, {16.8, 17.2}, kWhite, 2);
}

} // namespace host
