// One line of plain text that ends in an ellipsis where it does not fit, and then shows whole as a tooltip.
#pragma once

#include "host/toolkit/painter.h"

#include <QWidget>

#include <optional>

namespace ui {

class TextLine : public QWidget {
public:
    TextLine(const QString& text, Align align);

    const QString& Text() const { return text_; }
    void SetText(const QString& text);
    bool IsShortened() const;

    // For a text that changes very often: no change then disturbs the layout.
    void KeepSize(QSize size) { kept_size_ = size; }
    void FitKeptWidthToText();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    QSize SizeOf(const QString& text) const;

    const QString first_text_;
    QString text_;
    QString widest_text_; // the line never asks for less again, so that its neighbours do not jitter
    Align align_;
    std::optional<QSize> kept_size_;
    int fitted_width_ = 0;
};

} // namespace ui
