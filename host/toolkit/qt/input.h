// The filter that sees all keyboard and mouse input first: it keeps the held keys and buttons and applies shortcuts.
#pragma once

#include "host/toolkit/keys.h"

#include <QKeyEvent>

namespace ui {

void InstallInputFilter();

Modifiers FromQt(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers ToQt(Modifiers modifiers);

Key KeyOf(const QKeyEvent& event);
Qt::Key ToQt(Key key);

// Keys typed after a shortcut wait until its command has been handled, or quick typing after Return would land in
// the line that is being submitted. This passes on the oldest; false when none waits.
bool DeliverHeldKey();
void DropHeldKeys();

} // namespace ui
