/*
 * Implements the editable, read-only and log text boxes, and the TextEditor and Log calls that
 * look them up by gadget number and, apart from the creating ones, do nothing or return an empty
 * value when there is no such box. A log keeps its rows in a deque; Append, SetRow and KeepInView
 * change that state and start a timer, and CatchUp later brings the document into line, by
 * building it anew or through EditDocument. After that, block n of the document holds row
 * first_row_ + n, so a row must never turn into two blocks.
 */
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
#include <map>
#include <ranges>
#include <set>

namespace ui {
namespace {

// The rows are kept here, and the document follows a few times a second. Editing it for every row would cost a
// program that prints quickly far more than the printing itself.
class LogBox : public TextBox {
public:
    explicit LogBox(int row_limit) : TextBox(true), row_limit_(row_limit)
    {
        // An undo history would hold on to the text of rows that were trimmed long ago.
        setUndoRedoEnabled(false);
        delay_.setSingleShot(true);
        delay_.setInterval(kDelayMs);
        connect(&delay_, &QTimer::timeout, this, &LogBox::CatchUp);
    }

    int RowCount() const { return int(rows_.size()); }
    std::string Row(int index) const { return size_t(index) < rows_.size() ? rows_[index] : std::string(); }

    void Append(std::string_view text)
    {
        // Text without a line feed is one row, even when it is empty.
        if (text.find('\n') == std::string_view::npos)
            rows_.emplace_back(text);
        else
            std::ranges::move(common::SplitLines(text), std::back_inserter(rows_));
        Trim();
        Schedule();
    }

    void SetRow(int index, std::string_view text, std::vector<TextRun> runs)
    {
        // A negative index becomes a huge size_t and is refused here together with those past the
        // end.
        if (size_t(index) >= rows_.size())
            return;
        const int64_t row = first_row_ + index;
        const auto old_runs = runs_.find(row);
        const bool same_runs = old_runs == runs_.end() ? runs.empty() : old_runs->second == runs;
        if (rows_[index] == text && same_runs)
            return;
        rows_[index] = text;
        if (runs.empty())
            runs_.erase(row);
        else
            runs_[row] = std::move(runs);
        // Only rows already in the document need replacing. With shown_end_ 10, a change to row 12
        // is not noted, because CatchUp will add that row with its current text anyway.
        if (row < shown_end_)
            changed_.insert(row);
        Schedule();
    }

    std::vector<TextRun> RowRuns(int index) const
    {
        const auto found = runs_.find(first_row_ + index);
        return found == runs_.end() ? std::vector<TextRun>() : found->second;
    }

    void KeepInView(int first, int last)
    {
        // Stored as lasting numbers: after 20 rows have been trimmed, index 5 is kept as 25. Once
        // row 25 is trimmed too, CatchUp goes back to following the newest row. A negative first
        // ends the keeping, and a last before the first keeps the first row alone.
        kept_first_ = first < 0 ? -1 : first_row_ + first;
        kept_last_ = last < first ? kept_first_ : first_row_ + last;
        Schedule();
    }

    int FirstShownRow() const
    {
        const QTextBlock top = firstVisibleBlock();
        return top.isValid() ? top.blockNumber() : 0;
    }

    std::string Contents() const override { return Joined(0); }

    void SetContents(std::string_view text) override
    {
        clear();
        rows_.clear();
        runs_.clear();
        changed_.clear();
        // With first_row_ and shown_end_ equal, the next CatchUp builds the document anew.
        first_row_ = shown_first_ = shown_end_ = 0;
        kept_first_ = kept_last_ = -1;
        // Append would turn empty text into one empty row, while a cleared log must have none.
        if (!text.empty())
            Append(text);
    }

    void CatchUp() override
    {
        // Text must not move under a selection that is being dragged.
        if (IsBeingDragged())
            return Schedule();
        // Either nothing has been shown yet or every row in the document has been trimmed, so
        // there is nothing left to edit.
        if (first_row_ >= shown_end_) {
            setPlainText(Shown(Joined(0), true));
            PaintRows(runs_ | std::views::keys);
        } else {
            EditDocument();
        }
        changed_.clear();
        shown_first_ = first_row_;
        shown_end_ = first_row_ + RowCount();
        // Moving the cursor would drop the selection, so the view stays where it is while one
        // stands.
        if (textCursor().hasSelection())
            return;
        if (kept_first_ >= first_row_)
            KeepRowsInView(int(kept_first_ - first_row_), int(kept_last_ - first_row_));
        else
            FollowNewestRow();
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        TextBox::showEvent(event);
        // Schedule ignores a hidden box, so rows that came in the meantime are only now brought
        // into the document.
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
        // These characters would start a new block and shift the number of every block after it.
        // Line feeds are kept only where the text is several rows joined together.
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
            // SetRow can store a line feed inside a row. It becomes a space before the separator
            // is added, so line feeds in the result stand only between rows.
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
        // With a limit of 100 rows, up to 5000 may gather while text is selected or dragged.
        // first_row_ grows with each row dropped, so the remaining rows keep their numbers.
        for (const int limit = row_limit_ * (selecting ? kSelectionAllowance : 1); RowCount() > limit; ++first_row_)
            rows_.pop_front();
        runs_.erase(runs_.begin(), runs_.lower_bound(first_row_));
    }

    void Schedule()
    {
        // A running timer is left alone; restarting it for each row would put off the update for
        // as long as rows keep coming quickly.
        if (isVisible() && !delay_.isActive())
            delay_.start();
    }

    void EditDocument()
    {
        QTextCursor edit(document());
        edit.beginEditBlock();
        // The cursor starts at the top, so moving down by the number of trimmed rows selects just
        // their blocks. With shown_first_ 0 and first_row_ 3, blocks 0 to 2 go and row 3 becomes
        // block 0. CatchUp comes here only if some shown row is left, so the target block exists.
        edit.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, int(first_row_ - shown_first_));
        edit.removeSelectedText();

        // Read after the removal, which has already shifted the user's cursor, and before the
        // edits below, which can move it or change the selection.
        const int anchor = textCursor().anchor();
        const int position = textCursor().position();
        for (auto row = changed_.lower_bound(first_row_); row != changed_.end(); ++row) {
            edit.setPosition(document()->findBlockByNumber(int(*row - first_row_)).position());
            edit.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            edit.insertText(Shown(rows_[*row - first_row_], false));
        }
        // With shown_end_ 10 and first_row_ 3, the first new row has index 7; if there are 9 rows,
        // indexes 7 and 8 are added. The line feed in front ends the last row shown.
        if (const size_t first_new = shown_end_ - first_row_; first_new < rows_.size()) {
            edit.movePosition(QTextCursor::End);
            edit.insertText('\n' + Shown(Joined(first_new), true));
        }
        // Inserted text takes the colours of what stood before it, so every row that changed or came is painted anew;
        // as long as no row has had colours, none is needed.
        if (painted_) {
            std::vector<int64_t> rows(changed_.lower_bound(first_row_), changed_.end());
            for (int64_t row = std::max(shown_end_, first_row_); row < first_row_ + RowCount(); ++row)
                rows.push_back(row);
            PaintRows(rows, edit);
        } else {
            PaintRows(runs_ | std::views::keys, edit);
        }
        edit.endEditBlock();
        if (anchor != position)
            RestoreSelection(anchor, position);
    }

    void RestoreSelection(int anchor, int position)
    {
        // The count includes the closing paragraph separator, so the last valid position is one
        // less. The limit matters when a replaced row has become shorter.
        const int last = document()->characterCount() - 1;
        // setTextCursor may scroll to the cursor, so the old scroll value is put back afterwards.
        const int scrolled_to = verticalScrollBar()->value();
        QTextCursor selection(document());
        selection.setPosition(std::min(anchor, last));
        selection.setPosition(std::min(position, last), QTextCursor::KeepAnchor);
        setTextCursor(selection);
        verticalScrollBar()->setValue(scrolled_to);
    }

    template <typename Rows>
    void PaintRows(Rows&& rows)
    {
        QTextCursor edit(document());
        edit.beginEditBlock();
        PaintRows(rows, edit);
        edit.endEditBlock();
    }

    // Each row in the usual colours, then its runs over them.
    template <typename Rows>
    void PaintRows(Rows&& rows, QTextCursor& edit)
    {
        for (const int64_t row : rows) {
            if (row < first_row_)
                continue;
            const QTextBlock block = document()->findBlockByNumber(int(row - first_row_));
            if (!block.isValid())
                continue;
            const auto found = runs_.find(row);
            // While no row has been coloured, a row without runs already has the usual look and
            // can be skipped.
            if (found == runs_.end() && !painted_)
                continue;
            edit.setPosition(block.position());
            // The block's length counts its paragraph separator, which is left out of the
            // selection.
            edit.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
            // Clears the old colours first, as they would otherwise remain wherever the new runs
            // do not reach.
            edit.setCharFormat(QTextCharFormat());
            if (found == runs_.end())
                continue;
            painted_ = true;
            for (const TextRun& run : found->second) {
                // Runs are cut to the row. In a row of 5 characters, start 3 with length 10 paints
                // 3 to 5, and start 8 gives 5 to 5, which paints nothing.
                const int start = std::clamp(run.start, 0, block.length() - 1);
                const int end = std::clamp(run.start + run.length, start, block.length() - 1);
                QTextCharFormat format;
                // A colour with alpha 0 leaves the usual one in place.
                if (run.text.alpha != 0)
                    format.setForeground(ToQt(run.text));
                if (run.background.alpha != 0)
                    format.setBackground(ToQt(run.background));
                edit.setPosition(block.position() + start);
                edit.setPosition(block.position() + end, QTextCursor::KeepAnchor);
                edit.setCharFormat(format);
            }
        }
    }

    // Coming from the newest row, as little scrolling as shows the first row, which puts it at the top; then as little
    // as shows the last.
    void KeepRowsInView(int first, int last)
    {
        const int sideways = horizontalScrollBar()->value();
        moveCursor(QTextCursor::End);
        for (const int index : {first, last}) {
            const QTextBlock block = document()->findBlockByNumber(index);
            if (!block.isValid())
                continue;
            setTextCursor(QTextCursor(block));
            ensureCursorVisible();
        }
        horizontalScrollBar()->setValue(sideways);
    }

    void FollowNewestRow()
    {
        // Going to the end of the text can also scroll sideways in a long row, so the horizontal
        // position is restored.
        const int sideways = horizontalScrollBar()->value();
        moveCursor(QTextCursor::End);
        horizontalScrollBar()->setValue(sideways);
    }

    const int row_limit_;
    std::deque<std::string> rows_;
    QTimer delay_;

    // Rows are numbered here from the first one ever added, so that the numbers survive trimming.
    int64_t first_row_ = 0;
    // As of the last CatchUp, the document holds the rows from shown_first_ up to but not
    // including shown_end_.
    int64_t shown_first_ = 0;
    int64_t shown_end_ = 0;
    std::set<int64_t> changed_;
    // A row without runs has no entry, and Trim removes the entries of dropped rows.
    std::map<int64_t, std::vector<TextRun>> runs_;
    bool painted_ = false; // some row has been given colours since the last SetContents
    int64_t kept_first_ = -1;
    int64_t kept_last_ = -1;
};

Item RegisterTextBox(HostGadgetId id, TextBox* box, std::string_view text)
{
    // The text goes in before the signal is connected, so the first contents post no Change event.
    box->SetContents(text);
    if (!box->isReadOnly())
        QObject::connect(box, &QPlainTextEdit::textChanged, box, [box] { PostGadgetEvent(box, EventType::Change); });
    return RegisterGadget(id, box);
}

} // namespace

TextBox::TextBox(bool read_only)
{
    setReadOnly(read_only);
    // Text can still be selected and copied in a read-only box. Tab moves on to the next gadget
    // there, while in an editor it is typed.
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
    // Set before the base class handles the press. Pressing another button ends the drag.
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
    // Qt puts a paragraph separator, not a line feed, between the lines of a selection.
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
    SetRow(index, row, {});
}

void Log::SetRow(int index, std::string_view row, std::vector<TextRun> runs) const
{
    if (auto* log = Find<LogBox>(id))
        log->SetRow(index, row, std::move(runs));
}

std::vector<TextRun> Log::RowRuns(int index) const
{
    const auto* log = Find<LogBox>(id);
    return log ? log->RowRuns(index) : std::vector<TextRun>();
}

void Log::KeepInView(int first, int last) const
{
    if (auto* log = Find<LogBox>(id))
        log->KeepInView(first, last);
}

int Log::FirstShownRow() const
{
    auto* log = Find<LogBox>(id);
    if (!log)
        return 0;
    // Block numbers are those of the document, so waiting rows are brought in first. During a drag
    // CatchUp only reschedules, and the answer then refers to the rows as last shown.
    log->CatchUp();
    return log->FirstShownRow();
}

} // namespace ui
