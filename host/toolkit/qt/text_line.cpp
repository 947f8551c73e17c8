/*
 * Measures, paints and elides the line, and tells the layout how much room to give it. A new text
 * can widen the request but not narrow it, and a kept size replaces that growth. Measuring goes
 * through one helper, so the size asked for and the test for shortening agree.
 */
#include "host/toolkit/qt/text_line.h"

#include "host/toolkit/qt/conversions.h"

#include <QHelpEvent>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>

namespace ui {

TextLine::TextLine(const QString& text, Align align) : first_text_(text), text_(text), widest_text_(text), align_(align)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TextLine::SetText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    if (!kept_size_ && SizeOf(text).width() > SizeOf(widest_text_).width()) {
        widest_text_ = text;
        updateGeometry();
    }
    update();
}

void TextLine::FitKeptWidthToText()
{
    // The margins are added because a size hint covers the whole widget, while IsShortened
    // compares with the space inside them.
    fitted_width_ = SizeOf(text_).width() + contentsMargins().left() + contentsMargins().right();
    updateGeometry();
}

bool TextLine::IsShortened() const
{
    return SizeOf(text_).width() > contentsRect().width();
}

QSize TextLine::SizeOf(const QString& text) const
{
    const int rounding = text.isEmpty() ? 0 : 1;
    return {fontMetrics().horizontalAdvance(text) + rounding, fontMetrics().height()};
}

QSize TextLine::sizeHint() const
{
    // With a kept width of 80, a fitted width of 95 gives 95 and one of 60 still gives 80.
    return kept_size_ ? kept_size_->expandedTo({fitted_width_, 0}) : SizeOf(widest_text_);
}

QSize TextLine::minimumSizeHint() const
{
    return SizeOf(first_text_);
}

bool TextLine::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && IsShortened()) {
        // QToolTip takes text that looks like HTML as rich text, so the conversion keeps such
        // characters literal and lets a long line wrap.
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                           Qt::convertFromPlainText(text_, Qt::WhiteSpaceNormal), this);
        return true;
    }
    return QWidget::event(event);
}

void TextLine::paintEvent(QPaintEvent*)
{
    const QRect box = contentsRect();
    QPainter(this).drawText(box, int(ToQt(align_) | Qt::AlignVCenter) | Qt::TextSingleLine,
                            IsShortened() ? fontMetrics().elidedText(text_, Qt::ElideRight, box.width()) : text_);
}

} // namespace ui
