/*
 * Keeps the line holding the selection's start near the middle of the viewport, and paints a
 * marker over the text while the running query answers true. Cursor moves and ordinary events both
 * lead to CenterCurrentLine, which records the transport state it saw. FollowTransportState
 * compares against that record, so a start or stop is noticed at the edit's next event. Lines are
 * visual lines counted over the document, which lets them be compared with the scroll bar's value.
 */
#include "views/aux/LyricsViewEdit.h"

#include "platform/ui/SysColor.h"
#include "ui/ScreenColors.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

CLyricsViewEdit::CLyricsViewEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(false);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { OnCursorMoved(); });
}

int CLyricsViewEdit::CurrentLine() const
{
    const QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const QTextBlock block = document()->findBlock(start);
    if (!block.isValid())
        return 0;
    int inBlock = 0;
    if (const QTextLayout* layout = block.layout(); layout && layout->lineCount() > 0)
        inBlock = std::max(0, layout->lineForTextPosition(start - block.position()).lineNumber());
    return block.firstLineNumber() + inBlock;
}

int CLyricsViewEdit::FirstVisibleLine() const
{
    // The plain-text edit scrolls by visual lines.
    return verticalScrollBar()->value();
}

int CLyricsViewEdit::LineHeight() const
{
    // A laid-out block's height per line: the font's height plus the layout's leading.
    const QTextBlock block = firstVisibleBlock();
    if (block.isValid() && block.lineCount() > 0)
        return std::max(1, qRound(blockBoundingRect(block).height() / block.lineCount()));
    return std::max(1, fontMetrics().lineSpacing());
}

int CLyricsViewEdit::VisibleLines() const
{
    // The extra pixel lets a viewport one short of a full line count it: 159 pixels at 16 a line
    // make 10. LineHeight is at least 1, so the division holds.
    return std::max(1, (viewport()->height() + 1) / LineHeight());
}

void CLyricsViewEdit::CenterCurrentLine()
{
    // Recorded before scrolling, so that events the scroll causes do not centre again.
    m_runningSeen = IsRunning();
    const int line = CurrentLine(), first = FirstVisibleLine(), visible = VisibleLines();
    int row = line;
    if (line > visible / 2)
        row = document()->lineCount() < first + visible ? line - first : visible / 2;
    if (first + row != line)
        verticalScrollBar()->setValue(line - row);
    // Needed even without a scroll, since the marker has to appear, move or vanish.
    viewport()->update();
}

void CLyricsViewEdit::FollowTransportState()
{
    if (IsRunning() != m_runningSeen)
        CenterCurrentLine();
}

void CLyricsViewEdit::OnCursorMoved()
{
    const int line = CurrentLine();
    if (line != m_currentLine) {
        m_currentLine = line;
        CenterCurrentLine();
    }
}

bool CLyricsViewEdit::event(QEvent* e)
{
    // '/' is text here, never the program's key.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Slash && !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
            e->accept();
            return true;
        }
    }
    const bool handled = QPlainTextEdit::event(e);
    // Centring may scroll and asks for a repaint, so it is kept out of painting.
    if (e->type() != QEvent::Paint)
        FollowTransportState();
    return handled;
}

void CLyricsViewEdit::keyPressEvent(QKeyEvent* e)
{
    const bool plain = !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) {
        insertPlainText(QStringLiteral(" "));
        return;
    }
    if (e->key() == Qt::Key_Slash && plain) {
        insertPlainText(QStringLiteral("/"));
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void CLyricsViewEdit::paintEvent(QPaintEvent* e)
{
    QPlainTextEdit::paintEvent(e);
    DrawPlayMarker();
}

void CLyricsViewEdit::DrawPlayMarker()
{
    if (!IsRunning())
        return;
    QPainter p(viewport());
    const QRect r = viewport()->rect().adjusted(0, 0, -1, -1);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ToQColor(GetScreenColor(0)), 0));
    p.drawRect(r);
    // The box round the line that sounds, where it is in view.
    QTextCursor start(document());
    // The selection's own cursor may stand at its end, perhaps on another line, so a fresh cursor
    // is set to the start.
    start.setPosition(textCursor().selectionStart());
    const QRect line = cursorRect(start);
    if (line.bottom() < 0 || line.top() > r.bottom())
        return;
    p.setPen(QPen(ToQColor(GetScreenColor(3)), 0));
    p.drawRect(QRect(QPoint(r.left() + 1, line.top()), QPoint(r.right() - 1, std::min(r.bottom(), line.bottom() + 2))));
}
