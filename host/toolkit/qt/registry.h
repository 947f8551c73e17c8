// Which widget each gadget number stands for.
#pragma once

#include "host/toolkit/layout.h"

#include <QWidget>

#include <vector>

namespace ui {

// Takes the widget, which has no parent until its item is installed. An earlier gadget of that number is destroyed.
Item RegisterGadget(HostGadgetId id, QWidget* widget);
HostGadgetId FreeGadgetId();

QWidget* FindWidget(HostGadgetId id);

// Those whose widget still exists.
std::vector<HostGadgetId> LiveGadgetIds();

// Null when there is no such gadget, or it is of another kind.
template <class Widget>
Widget* Find(HostGadgetId id)
{
    return dynamic_cast<Widget*>(FindWidget(id));
}

// The gadget that the widget is, or is part of.
HostGadgetId GadgetIdOf(const QWidget* widget);

// Makes the item the whole content of the widget.
void InstallContent(QWidget* host, const Item& content, int default_margin);

// Hidden by the program, as opposed to not shown yet.
bool IsExplicitlyHidden(const QWidget* widget);
void MoveInto(QWidget* widget, QWidget* parent);

} // namespace ui
