/*
 * Maps gadget numbers to widgets and back. The map holds guarded pointers, so a destroyed widget
 * leaves an entry that reads as null, and the number stored as a property on a registered widget
 * lets GadgetIdOf climb from an inner part to its gadget.
 */
#include "host/toolkit/qt/registry.h"

#include <QPointer>
#include <QVariant>

#include <unordered_map>

namespace ui {
namespace {

constexpr char kGadgetProperty[] = "gadget";

std::unordered_map<HostGadgetId, QPointer<QWidget>> g_gadgets;
HostGadgetId g_next_free_id = kFirstFreeGadget;

} // namespace

Item RegisterGadget(HostGadgetId id, QWidget* widget)
{
    delete FindWidget(id);
    g_gadgets[id] = widget;
    widget->setProperty(kGadgetProperty, id);
    return {.kind = Item::Kind::Gadget, .gadget = id};
}

HostGadgetId FreeGadgetId()
{
    return g_next_free_id++;
}

QWidget* FindWidget(HostGadgetId id)
{
    const auto found = g_gadgets.find(id);
    return found == g_gadgets.end() ? nullptr : found->second.data();
}

std::vector<HostGadgetId> LiveGadgetIds()
{
    std::vector<HostGadgetId> ids;
    for (const auto& [id, widget] : g_gadgets) {
        if (widget)
            ids.push_back(id);
    }
    return ids;
}

HostGadgetId GadgetIdOf(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (const QVariant id = widget->property(kGadgetProperty); id.isValid())
            return id.toInt();
    }
    return kNoGadget;
}

bool IsExplicitlyHidden(const QWidget* widget)
{
    return widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

void MoveInto(QWidget* widget, QWidget* parent)
{
    // Read before setParent, which itself hides the widget; afterwards a widget that was showing
    // could look like one hidden by the program.
    const bool hidden = IsExplicitlyHidden(widget);
    widget->setParent(parent);
    widget->setVisible(!hidden);
}

} // namespace ui
