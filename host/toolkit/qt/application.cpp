#include "host/toolkit/application.h"

#include "host/toolkit/qt/conversions.h"
#include "host/toolkit/qt/event_queue.h"
#include "host/toolkit/qt/input.h"
#include "host/toolkit/window.h"

#include <QApplication>
#include <QProxyStyle>
#include <QToolBar>
#include <QToolTip>

#include <clocale>

namespace ui {
namespace {

std::function<void(const std::string&)> g_cannot_start;
std::string g_start_warnings;

// Qt says why it cannot reach the display in warnings, and then aborts.
void WatchStart(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg)
        g_cannot_start(g_start_warnings.empty() ? FromQt(message) : g_start_warnings);
    else if (g_start_warnings.empty() && type == QtWarningMsg)
        g_start_warnings = FromQt(message);
}

// What a captioned toolbar button gives up of Fusion's margins; the caption keeps room to spare.
constexpr int kToolbarButtonTrim = 9;

class Style : public QProxyStyle {
public:
    Style() : QProxyStyle("Fusion") {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* result) const override
    {
        switch (hint) {
        case SH_ComboBox_Popup:
        case SH_EtchDisabledText:
        case SH_DialogButtonBox_ButtonsHaveIcons: return false;
        case SH_Slider_AbsoluteSetButtons: return Qt::LeftButton;
        default: return QProxyStyle::styleHint(hint, option, widget, result);
        }
    }

    // Captioned toolbars give up some of Fusion's air between their buttons rather than hide the last ones.
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        switch (metric) {
        case PM_ToolBarItemSpacing: return 0;
        case PM_ToolBarSeparatorExtent: return 7;
        default: return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override
    {
        const QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        switch (type) {
        case CT_PushButton:
        case CT_LineEdit:
        case CT_ComboBox:
        case CT_SpinBox: return size.expandedTo({0, kControlHeight});
        case CT_ToolButton:
            return size -
                   QSize(qobject_cast<QToolBar*>(widget ? widget->parent() : nullptr) && size.width() > size.height()
                             ? kToolbarButtonTrim
                             : 0,
                         0);
        case CT_ItemViewItem: return size + QSize(0, 4);
        case CT_MenuItem: return size + QSize(12, size.height() > 12 ? 2 : 0);
        default: return size;
        }
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element != PE_FrameStatusBarItem)
            QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

private:
    static constexpr int kControlHeight = 24;
};

// The drawn panes use fixed light colours, so the gadgets around them must not follow a dark desktop theme.
QPalette LightPalette()
{
    QPalette palette(QColor(246, 247, 249), QColor(240, 242, 245));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(role, QColor(28, 32, 38));
        palette.setColor(QPalette::Disabled, role, QColor(150, 155, 162));
    }
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::Base, palette.window().color());
    palette.setColor(QPalette::AlternateBase, QColor(245, 248, 252));
    palette.setColor(QPalette::Mid, QColor(196, 201, 208));
    palette.setColor(QPalette::PlaceholderText, QColor(140, 146, 154));
    palette.setColor(QPalette::Highlight, QColor(34, 94, 168));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    palette.setColor(QPalette::ToolTipText, QColor(20, 20, 20));
    return palette;
}

} // namespace

void StartToolkit(std::function<void(const std::string& reason)> cannot_start)
{
    static char name[] = "quillon";
    static char* arguments[] = {name, nullptr};
    static int argument_count = 1;

    // Wayland offers neither window positions nor Always On Top.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qgetenv("QT_QPA_PLATFORM").startsWith("wayland"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    // The browser engine, which its plug-in brings in later, draws only where contexts were shared from the start.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    g_cannot_start = std::move(cannot_start);
    const QtMessageHandler usual_handler = qInstallMessageHandler(WatchStart);
    new QApplication(argument_count, arguments);
    qInstallMessageHandler(usual_handler);

    // Qt has just adopted the user's locale, which would put decimal commas into printf and strtod.
    std::setlocale(LC_NUMERIC, "C");

    QApplication::setApplicationName("Quillon");
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(new Style);
    QApplication::setPalette(LightPalette());
    QApplication::setFont(ToQt(InterfaceFont()));
    QToolTip::setPalette(QApplication::palette());
    InstallInputFilter();
}

void SetApplicationIcon(PaintFunction icon)
{
    QApplication::setWindowIcon(MakeIcon(icon));
}

void StopToolkit()
{
    StopAllTimers();
    DropHeldKeys();
    kMainWindow.Destroy();
    delete qApp;
}

} // namespace ui
