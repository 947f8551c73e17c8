// The widget behind a TextEditor.
#pragma once

#include <QPlainTextEdit>

#include <string>
#include <string_view>

namespace ui {

class TextBox : public QPlainTextEdit {
public:
    explicit TextBox(bool read_only);

    virtual std::string Contents() const;
    virtual void SetContents(std::string_view text);

    // Makes the view show the contents now, where it may lag behind.
    virtual void CatchUp() {}

    bool IsBeingDragged() const { return dragging_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool dragging_ = false;
};

} // namespace ui
