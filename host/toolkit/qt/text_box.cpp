#include "host/toolkit/qt/text_box.h"

#include "common/text/split.h"
#include "host/toolkit/gadgets.h"
#include "host/toolkit/qt/conversions.h"
#include "host/toolkit/qt/event_queue.h"
#include "host/toolkit/qt/registry.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

#include <deque>
#include <set>

namespace ui {
namespace {

// The rows are kept here, and the document follows a few times a second. Editing it for every row would cost a
// program that prints quickly far more than the printing itself.
class LogBox : public TextBox {
public:
    explicit LogBox(int row_limit) : TextBox(true), row_limit_(row_limit)
    {
        setUndoRedoEnabled(false);
        delay_.setSingleShot(true);
        delay_.setInterval(kDelayMs);
        connect(&delay_, &QTimer::timeout, this, &LogBox::CatchUp);
    }

    int RowCount() const { return int(rows_.size()); }
    std::string Row(int index) const { return size_t(index) < rows_.size() ? rows_[index] : std::string(); }

    void Append(std::string_view text)
    {
        if (text.find('\n') == std::string_view::npos)
            rows_.emplace_back(text);
        else
            std::ranges::move(common::SplitLines(text), std::back_inserter(rows_));
        Trim();
        Schedule();
    }

    void SetRow(int index, std::string_view text)
    {
        if (size_t(index) >= rows_.size() || rows_[index] == text)
            return;
        rows_[index] = text;
        if (first_row_ + index < shown_end_)
            changed_.insert(first_row_ + index);
        Schedule();
    }

    std::string Contents() const override { return Joined(0); }

    void SetContents(std::string_view text) override
    {
        clear();
        rows_.clear();
        changed_.clear();
        first_row_ = shown_first_ = shown_end_ = 0;
        if (!text.empty())
            Append(text);
    }

    void CatchUp() override
    {
        // Text must not move under a selection that is being dragged.
        if (IsBeingDragged())
            return Schedule();
        if (first_row_ >= shown_end_)
            setPlainText(Shown(Joined(0), true));
        else
            EditDocument();
        changed_.clear();
        shown_first_ = first_row_;
        shown_end_ = first_row_ + RowCount();
        if (!textCursor().hasSelection())
            FollowNewestRow();
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        TextBox::showEvent(event);
        Schedule();
    }

private:
    static constexpr int kDelayMs = 40;
    // A selection that is left standing must not let an endless program use up the memory.
    static constexpr int kSelectionAllowance = 50;

    // A row must stay one paragraph, whatever it holds.
    static QString Shown(std::string_view text, bool keep_line_feeds)
    {
        QString shown = ToQt(text);
        for (QChar& character : shown) {
            const bool breaks = character == '\r' || character == QChar::ParagraphSeparator ||
                                character == QChar(0xfdd0) || character == QChar(0xfdd1);
            if (breaks || (character == '\n' && !keep_line_feeds))
                character = ' ';
        }
        return shown;
    }

    std::string Joined(size_t from) const
    {
        std::string text;
        for (size_t index = from; index < rows_.size(); ++index) {
            const size_t start = text.size();
            text += rows_[index];
            std::replace(text.begin() + start, text.end(), '\n', ' ');
            if (index + 1 < rows_.size())
                text += '\n';
        }
        return text;
    }

    void Trim()
    {
        if (RowCount() <= row_limit_)
            return;
        const bool selecting = IsBeingDragged() || textCursor().hasSelection();
        for (const int limit = row_limit_ * (selecting ? kSelectionAllowance : 1); RowCount() > limit; ++first_row_)
            rows_.pop_front();
    }

    void Schedule()
    {
        if (isVisible() && !delay_.isActive())
            delay_.start();
    }

    void EditDocument()
    {
        QTextCursor edit(document());
        edit.beginEditBlock();
        edit.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, int(first_row_ - shown_first_));
        edit.removeSelectedText();

        const int anchor = textCursor().anchor();
        const int position = textCursor().position();
        for (auto row = changed_.lower_bound(first_row_); row != changed_.end(); ++row) {
            edit.setPosition(document()->findBlockByNumber(int(*row - first_row_)).position());
            edit.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            edit.insertText(Shown(rows_[*row - first_row_], false));
        }
        if (const size_t first_new = shown_end_ - first_row_; first_new < rows_.size()) {
            edit.movePosition(QTextCursor::End);
            edit.insertText('\n' + Shown(Joined(first_new), true));
        }
        edit.endEditBlock();
        if (anchor != position)
            RestoreSelection(anchor, position);
    }

    void RestoreSelection(int anchor, int position)
    {
        const int last = document()->characterCount() - 1;
        const int scrolled_to = verticalScrollBar()->value();
        QTextCursor selection(document());
        selection.setPosition(std::min(anchor, last));
        selection.setPosition(std::min(position, last), QTextCursor::KeepAnchor);
        setTextCursor(selection);
        verticalScrollBar()->setValue(scrolled_to);
    }

    void FollowNewestRow()
    {
        const int sideways = horizontalScrollBar()->value();
        moveCursor(QTextCursor::End);
        horizontalScrollBar()->setValue(sideways);
    }

    const int row_limit_;
    std::deque<std::string> rows_;
    QTimer delay_;

    // Rows are numbered here from the first one ever added, so that the numbers survive trimming.
    int64_t first_row_ = 0;
    int64_t shown_first_ = 0;
    int64_t shown_end_ = 0;
    std::set<int64_t> changed_;
};

Item RegisterTextBox(HostGadgetId id, TextBox* box, std::string_view text)
{
    box->SetContents(text);
    if (!box->isReadOnly())
        QObject::connect(box, &QPlainTextEdit::textChanged, box, [box] { PostGadgetEvent(box, EventType::Change); });
    return RegisterGadget(id, box);
}

} // namespace

TextBox::TextBox(bool read_only)
{
    setReadOnly(read_only);
    if (read_only)
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setTabChangesFocus(read_only);
}

std::string TextBox::Contents() const
{
    return FromQt(toPlainText());
}

void TextBox::SetContents(std::string_view text)
{
    setPlainText(ToQt(text));
}

void TextBox::mousePressEvent(QMouseEvent* event)
{
    dragging_ = event->button() == Qt::LeftButton;
    QPlainTextEdit::mousePressEvent(event);
}

void TextBox::mouseReleaseEvent(QMouseEvent* event)
{
    dragging_ = false;
    QPlainTextEdit::mouseReleaseEvent(event);
}

Item TextEditor::Create(std::string_view text) const
{
    return RegisterTextBox(id, new TextBox(false), text);
}

Item TextEditor::CreateReadOnly(std::string_view text) const
{
    return RegisterTextBox(id, new TextBox(true), text);
}

void TextEditor::SetWordWrap(bool wrap) const
{
    if (auto* box = Find<TextBox>(id))
        box->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

bool TextEditor::HasSelection() const
{
    const auto* box = Find<TextBox>(id);
    return box && box->textCursor().hasSelection();
}

std::string TextEditor::SelectedText() const
{
    const auto* box = Find<TextBox>(id);
    return box ? FromQt(box->textCursor().selectedText().replace(QChar::ParagraphSeparator, '\n')) : std::string();
}

bool TextEditor::IsBeingDragged() const
{
    const auto* box = Find<TextBox>(id);
    return box && box->IsBeingDragged();
}

Item Log::Create(int row_limit) const
{
    return RegisterTextBox(id, new LogBox(row_limit), {});
}

void Log::Append(std::string_view row) const
{
    if (auto* log = Find<LogBox>(id))
        log->Append(row);
}

int Log::RowCount() const
{
    const auto* log = Find<LogBox>(id);
    return log ? log->RowCount() : 0;
}

std::string Log::Row(int index) const
{
    const auto* log = Find<LogBox>(id);
    return log ? log->Row(index) : std::string();
}

void Log::SetRow(int index, std::string_view row) const
{
    if (auto* log = Find<LogBox>(id))
        log->SetRow(index, row);
}

} // namespace ui
