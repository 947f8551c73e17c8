// The widget behind a Window.
#pragma once

#include "host/toolkit/window.h"

#include <QMainWindow>

namespace ui {

class TextLine;

class Frame : public QMainWindow {
public:
    Frame(HostWindowId id, WindowStyle style);

    const HostWindowId id;
    const WindowStyle style;
    std::vector<TextLine*> status_fields;

protected:
    bool event(QEvent* event) override;
};

Frame* FindFrame(HostWindowId id);

// None for a widget of a standard dialog.
HostWindowId WindowIdOf(const QWidget* widget);

} // namespace ui
