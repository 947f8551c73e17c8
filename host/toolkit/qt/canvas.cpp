// Canvases and images.
#include "host/toolkit/gadgets.h"
#include "host/toolkit/qt/conversions.h"
#include "host/toolkit/qt/event_queue.h"
#include "host/toolkit/qt/registry.h"

#include <QPainter>

namespace ui {
namespace {

// Turns Qt's mouse events into toolkit events and posts them, for both drawn canvases and images.
// Subclasses add only the painting.
class MouseArea : public QWidget {
public:
    // Without tracking, Qt sends moves only while a button is held, and hovering would go
    // unnoticed.
    MouseArea() { setMouseTracking(true); }

protected:
    void mouseMoveEvent(QMouseEvent* event) override { Report(EventType::MouseMove, *event); }
    void leaveEvent(QEvent*) override { PostGadgetEvent(this, EventType::MouseLeave); }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            Report(EventType::LeftDown, *event);
        else if (event->button() == Qt::RightButton)
            Report(EventType::RightDown, *event);
        else if (event->button() == Qt::MiddleButton)
            Report(EventType::MiddleDown, *event);
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        // Qt sends this event in place of the second press, so the press is reported here too. A
        // left double click inside the area thus posts LeftDown, LeftUp, Click, LeftDown,
        // DoubleClick, LeftUp, Click.
        mousePressEvent(event);
        if (event->button() == Qt::LeftButton)
            Report(EventType::DoubleClick, *event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::MiddleButton)
            return Report(EventType::MiddleUp, *event);
        if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
            return;
        const bool left = event->button() == Qt::LeftButton;
        Report(left ? EventType::LeftUp : EventType::RightUp, *event);
        // Qt sends the release to the widget that got the press, even when the pointer has left
        // it. Letting go outside gives the up event but no click, so a user can still back out.
        if (rect().contains(event->position().toPoint()))
            Report(left ? EventType::Click : EventType::RightClick, *event);
    }

    void wheelEvent(QWheelEvent* event) override
    {
        // An ignored wheel event travels on to the parent widget, which may scroll instead.
        if (!HasHandler(GadgetIdOf(this), EventType::Wheel))
            return event->ignore();
        Event turn = MakeMouseEvent(this, EventType::Wheel, *event);
        // Qt counts in eighths of a degree: one notch of a common wheel is 120, negative towards
        // the user.
        turn.wheel = event->angleDelta().y();
        PostEvent(turn);
    }

private:
    void Report(EventType type, const QMouseEvent& event) const { PostEvent(MakeMouseEvent(this, type, event)); }
};

class CanvasArea : public MouseArea {
public:
    CanvasArea(PaintFunction paint, Size natural_size) : paint_(std::move(paint))
    {
        setMinimumSize(ToQt(natural_size));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    QSize sizeHint() const override { return minimumSize(); }

protected:
    // Runs the paint function anew for each paint event and keeps no picture. Whatever the
    // function captured must live as long as the widget.
    void paintEvent(QPaintEvent*) override
    {
        QPainter device(this);
        Painter painter(device, FromQt(size()));
        paint_(painter);
    }

private:
    PaintFunction paint_;
};

class ImageArea : public MouseArea {
public:
    void SetImage(QImage image)
    {
        image_ = std::move(image);
        update();
    }

protected:
    // Stretches the image over the whole area, whatever its own size. A null image draws nothing.
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(rect(), image_); }

private:
    QImage image_;
};

} // namespace

Item Canvas::Create(PaintFunction paint, Size natural_size) const
{
    return RegisterGadget(id, new CanvasArea(std::move(paint), natural_size));
}

// Only schedules a repaint: several calls before Qt next paints lead to one run of the paint
// function.
void Canvas::Redraw() const
{
    if (QWidget* widget = FindWidget(id))
        widget->update();
}

Item Image::Create() const
{
    Item item = RegisterGadget(id, new ImageArea);
    SetSize({});
    return item;
}

// `size` is the size on screen and may differ from the pixel size, since painting scales. Too few
// pixels give a null image, which blanks the area.
void Image::SetPixels(PixelView picture, Size size) const
{
    if (auto* area = Find<ImageArea>(id)) {
        area->SetImage(ToQt(picture));
        SetSize(size);
    }
}

} // namespace ui
