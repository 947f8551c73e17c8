// The message dialog.
#include "common/text/split.h"
#include "host/toolkit/dialogs.h"
#include "host/toolkit/qt/conversions.h"
#include "host/toolkit/qt/frame.h"
#include "host/toolkit/qt/scripted_user.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace ui {
namespace {

constexpr int kMargin = 10;
constexpr int kTextPadding = 30;
constexpr int kNarrowestText = 260;
constexpr int kWidestText = 760;
constexpr int kTallestText = 520;
constexpr QSize kButtonSize(96, 30);
constexpr int kIconSize = 32;
constexpr int kButtonPitch = kButtonSize.width() + kMargin;

// Worked out once and shared by the text, check box and buttons, so that their positions agree.
struct Measures {
    int text_left;
    int line_height;
    int width;
    int text_height;
    int check_height;
};

Measures Measure(const Message& message)
{
    std::vector<int> widths;
    for (const std::string& line : common::Split(common::WithLineEnds(message.text, "\n"), '\n'))
        widths.push_back(MeasureText(message.font, line).width + kTextPadding);
    const int check_width = MeasureText(message.font, message.check_text).width + kTextPadding;
    // Lines measuring 300 and 500 with padding give 500; one of 1000 is held to 760 and wraps.
    const int width = std::clamp(std::max(std::ranges::max(widths), check_width), kNarrowestText, kWidestText);

    int lines = 0;
    // Estimates the wrapped lines by rounding up: at a width of 760, a line of 760 counts as 759 /
    // 760 + 1 = 1 and one of 1600 as 1599 / 760 + 1 = 3. The padding makes an empty line count as
    // one too.
    for (const int line_width : widths)
        lines += (line_width - 1) / width + 1;
    const int line_height = MeasureText(message.font, "Ay").height + 2;
    // An icon moves the text from 10 to 2 * 10 + 32 = 52. Three buttons need 3 * 106 + 10 = 328,
    // which widens a text of 260. This widening comes after the lines were counted, so it can only
    // leave spare height.
    return {.text_left = message.icon == MessageIcon::None ? kMargin : 2 * kMargin + kIconSize,
            .line_height = line_height,
            .width = std::max(width, int(message.buttons.size()) * kButtonPitch + kMargin),
            .text_height = std::max(std::min(lines * line_height + 12, kTallestText),
                                    message.icon == MessageIcon::None ? 0 : kIconSize + 8),
            .check_height = message.check_text.empty() ? 0 : line_height + 12};
}

void AddText(QDialog& window, const Message& message, const Measures& measures)
{
    // An edit field rather than a label, so that text taller than the cap can be scrolled.
    auto* text = new QPlainTextEdit(ToQt(common::WithLineEnds(message.text, "\n")), &window);
    text->setReadOnly(true);
    // Tab skips the text, but a click still allows selecting and copying it.
    text->setFocusPolicy(Qt::ClickFocus);
    text->setFrameShape(QFrame::NoFrame);
    text->viewport()->setAutoFillBackground(false);
    text->setGeometry(measures.text_left, kMargin, measures.width, measures.text_height);
}

void AddIcon(QDialog& window, MessageIcon icon)
{
    // Indexed by the icon's number, so the order must match MessageIcon. The first entry merely
    // holds the place of None, which returns before the lookup.
    static constexpr QStyle::StandardPixmap kPixmaps[] = {QStyle::SP_CustomBase, QStyle::SP_MessageBoxInformation,
                                                          QStyle::SP_MessageBoxQuestion, QStyle::SP_MessageBoxWarning};
    if (icon == MessageIcon::None)
        return;
    auto* label = new QLabel(&window);
    label->setPixmap(window.style()->standardIcon(kPixmaps[int(icon)], nullptr, &window).pixmap(kIconSize, kIconSize));
    label->setGeometry(kMargin, kMargin + 4, kIconSize, kIconSize);
}

// Each ends the dialog with its number plus one, which leaves Qt's 0 for Escape and the close box.
void AddButtons(QDialog& window, const Message& message, const Measures& measures)
{
    const int count = int(message.buttons.size());
    // Lines the last button up with the right edge of the text. With a left of 52, a width of 400
    // and two buttons, the first starts at 52 + 400 - 212 + 10 = 250 and the second at 356, ending
    // at 452.
    const QPoint first(measures.text_left + measures.width - count * kButtonPitch + kMargin,
                       measures.text_height + measures.check_height + 22);
    for (int index = 0; index < count; ++index) {
        auto* button = new QPushButton(ToQt(message.buttons[index]), &window);
        button->setGeometry({first + QPoint(index * kButtonPitch, 0), kButtonSize});
        QObject::connect(button, &QPushButton::clicked, [&window, index] { window.done(index + 1); });
        if (index == 0) {
            button->setDefault(true);
            button->setFocus();
        }
    }
}

} // namespace

MessageAnswer ShowMessage(const Message& message)
{
    const Measures measures = Measure(message);
    QDialog window(FindFrame(HostWindowId::Main));
    window.setWindowTitle(ToQt(message.title));
    window.setFont(ToQt(message.font));
    // Of the 66 units, 22 lie above the buttons, 30 are their height and 14 remain below.
    window.setFixedSize(measures.text_left + measures.width + kMargin,
                        measures.text_height + measures.check_height + 66);
    window.move(window.screen()->availableGeometry().center() - window.rect().center());

    AddText(window, message, measures);
    AddIcon(window, message.icon);
    // Declared after the window, so it is destroyed first and detaches itself; the window then
    // does not try to delete an object on the stack.
    QCheckBox check(ToQt(message.check_text), &window);
    check.setGeometry(measures.text_left + 4, measures.text_height + 16, measures.width - 4, measures.line_height + 4);
    check.setVisible(!message.check_text.empty());
    AddButtons(window, message, measures);

    // The timer fires once exec() runs its event loop, so the scripted work meets a dialog that is
    // already open.
    if (g_ScriptedUser.IsPresent())
        QTimer::singleShot(0, &window, [&] { g_ScriptedUser.work_message(window, message); });
    const int result = window.exec();
    // With three buttons, a click on the second ends with 2 and answers 1. Escape ends with 0 and
    // answers 2, the last button, so the button that declines belongs at the end.
    return {result > 0 ? result - 1 : int(message.buttons.size()) - 1, check.isChecked()};
}

} // namespace ui
