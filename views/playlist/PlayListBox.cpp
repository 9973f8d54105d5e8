/*
 * Shows the play list's rows and turns mouse, key and drop input into calls on the owning view,
 * without changing a song itself. The delegate reads the view's document at each paint, so the
 * list items only supply the row count. In a row drag, the press notes the source, moves carry the
 * current row along with the mouse, and the release hands source and current row to FinishDrag.
 * The code counts on the last row being the End row.
 */
#include "views/playlist/PlayListBox.h"

#include "views/playlist/PlayListCursors.h"

#include "ui/UiStrings.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"

#include <QApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QUrl>

#include <algorithm>

namespace {

enum { kStrCurrent = 16469, kStrNext = 16470, kStrWaitSeconds = 16783, kStrWaitKey = 16784, kStrEnd = 16785 };

bool TransportRunning()
{
    return HostTransport().IsRunning();
}

// The path's parts as the rows show them: drive (none here), folder with its closing separator,
// name, and extension with its dot.
struct SPathParts {
    QString folder, name, ext;
};

// Only the last dot splits: "/a/b.c.mid" gives "/a/", "b.c" and ".mid". With no slash, lastIndexOf
// returns -1, so the folder is empty and the whole text is the file.
SPathParts SplitPath(const QString& path)
{
    SPathParts parts;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    parts.folder = path.left(slash + 1);
    const QString file = path.mid(slash + 1);
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    parts.name = dot < 0 ? file : file.left(dot);
    parts.ext = dot < 0 ? QString() : file.mid(dot);
    return parts;
}

// Paints one row: "Current"/"Next" while the transport runs, the number centred behind the
// longer of those, the name in bold between folder and extension (full paths only), the delay.
class CPlayListRowDelegate : public QStyledItemDelegate {
public:
    explicit CPlayListRowDelegate(CPlayListBox* box) : QStyledItemDelegate(box), m_box(box) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(m_box->viewport()->width(), m_box->LineHeight());
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const CPlayListView* view = m_box->GetView();
        const CPlayListDoc* doc = view->GetDocument();
        const int row = index.row();
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = m_box->palette();
        p->save();
        p->fillRect(option.rect, pal.color(selected ? QPalette::Highlight : QPalette::Base));
        p->setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QFont font = m_box->font();
        p->setFont(font);
        const int top = option.rect.top();
        const int h = option.rect.height();
        const int cw = m_box->CharWidth();
        // Measures with the painter's current font, so the font must be set before each call. For
        // centred text x is the middle, otherwise the left edge; the returned width lets the
        // caller move on to the next part.
        auto textAt = [&](int x, const QString& text, int flags = Qt::AlignLeft) {
            const int width = QFontMetrics(p->font()).horizontalAdvance(text);
            const int left = flags == Qt::AlignHCenter ? x - width / 2 : x;
            p->drawText(QRect(left, top, width + 1, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
            return width;
        };
        int x = option.rect.left();
        if (const CPlayListDoc::CSong* song = doc->GetSong(row)) {
            const QString current = LoadUiString(kStrCurrent), next = LoadUiString(kStrNext);
            if (TransportRunning()) {
                if (row == doc->GetCurrent())
                    textAt(x, current);
                else if (row == doc->GetNext())
                    textAt(x, next);
            }
            // Both labels count even when neither is shown, so the columns stay put when the
            // transport starts. With labels of 7 and 4 characters and a character width of 8, the
            // number is centred 72 pixels in and the path starts at 96.
            const int w = static_cast<int>(std::max(current.size(), next.size()));
            x += (w + 2) * cw;
            textAt(x, QString::number(row + 1), Qt::AlignHCenter);
            x += 3 * cw;
            const SPathParts parts = SplitPath(QString::fromStdString(song->path));
            if (view->IsShowFullPath())
                x += textAt(x, parts.folder);
            QFont bold = font;
            bold.setBold(true);
            p->setFont(bold);
            x += textAt(x, parts.name);
            p->setFont(font);
            if (view->IsShowFullPath())
                x += textAt(x, parts.ext);
            // Other modes show no delay. The seconds text is itself the printf format, so its
            // placeholder must fit the type of song->seconds.
            if (song->mode == CPlayListDoc::CSong::kWaitForKey)
                textAt(x + cw, LoadUiString(kStrWaitKey));
            else if (song->mode == CPlayListDoc::CSong::kWaitSeconds)
                textAt(x + cw, QString::asprintf(LoadUiString(kStrWaitSeconds).toUtf8().constData(), song->seconds));
        } else {
            QFont italic = font;
            italic.setItalic(true);
            p->setFont(italic);
            textAt(0, LoadUiString(kStrEnd));
        }
        p->restore();
    }

private:
    CPlayListBox* m_box;
};

} // namespace

CPlayListBox::CPlayListBox(CPlayListView* view) : QListWidget(view), m_view(view)
{
    setObjectName(QStringLiteral("PlayListBox"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Holds because sizeHint ignores the index; rows of differing height would break it.
    setUniformItemSizes(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Qt's own item dragging stays off because the mouse handlers below move the rows; drops stay
    // on for files from outside.
    setDragEnabled(false);
    setAcceptDrops(true);
    setFrameShape(QFrame::StyledPanel);
    // setItemDelegate takes no ownership; the delegate is freed as a child of this box.
    setItemDelegate(new CPlayListRowDelegate(this));
}

int CPlayListBox::LineHeight() const
{
    return fontMetrics().height() + 2;
}

int CPlayListBox::CharWidth() const
{
    // At least 1, so the columns cannot collapse onto each other with a font that reports no
    // width.
    return std::max(1, fontMetrics().averageCharWidth());
}

void CPlayListBox::CancelDrag()
{
    if (m_dragMode == CPlayListView::kDragNone)
        return;
    unsetCursor();
    // The current row followed the mouse during the drag, so it is put back on the dragged row.
    setCurrentRow(m_dragSource);
    m_dragMode = CPlayListView::kDragNone;
    // Whatever the mouse does until its release moves nothing.
    m_pressed = false;
}

void CPlayListBox::mousePressEvent(QMouseEvent* event)
{
    // The base class goes first because it makes the pressed row current, and that row is then
    // read as the drag source.
    QListWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_dragSource = currentRow();
    m_dragMode = CPlayListView::kDragNone;
}

void CPlayListBox::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton))
        return;
    const int endRow = count() - 1;
    // A drag starts only once the current row has left the source, so a plain click never becomes
    // one. The row is updated further down, so the move that reaches a new row only selects it and
    // the next move starts the drag. The End row cannot be dragged, nor can any row while the
    // transport runs.
    if (m_dragMode == CPlayListView::kDragNone && !TransportRunning() && currentRow() != m_dragSource &&
        m_dragSource != endRow && m_dragSource >= 0) {
        // Ctrl is read once, as the drag starts; pressing or releasing it later does not change
        // the mode.
        const bool copy = event->modifiers() & Qt::ControlModifier;
        m_dragMode = copy ? CPlayListView::kDragCopy : CPlayListView::kDragMove;
        setCursor(copy ? DragCopyCursor() : DragMoveCursor());
    }
    // The selection follows the mouse, within the rows.
    const QModelIndex at = indexAt(event->position().toPoint());
    // Above the list means the first row, and any other spot without a row means the End row. In
    // an empty list endRow is -1, and the max keeps the clamp's limits in order.
    int row = at.isValid() ? at.row() : (event->position().y() < 0 ? 0 : endRow);
    row = std::clamp(row, 0, std::max(0, endRow));
    if (count() > 0 && row != currentRow())
        setCurrentRow(row);
}

void CPlayListBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QListWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    // The mode is copied and reset before FinishDrag, so code called from there sees no drag in
    // progress.
    const CPlayListView::EDragMode mode = m_dragMode;
    m_dragMode = CPlayListView::kDragNone;
    if (mode == CPlayListView::kDragNone)
        return;
    unsetCursor();
    // The current row serves as the target because the moves kept it under the mouse.
    m_view->FinishDrag(mode, m_dragSource, currentRow());
}

// Qt sends the second press here and not to mousePressEvent, so m_pressed stays false and no drag
// can start from a double click.
void CPlayListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_view->OpenSelected();
}

void CPlayListBox::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_view->OpenSelected();
        return;
    case Qt::Key_Escape:
        CancelDrag();
        return;
    case Qt::Key_Insert:
        m_view->AddSongDialog();
        return;
    case Qt::Key_Delete:
        m_view->RemoveSelected();
        return;
    default:
        // Keys not handled above, such as the arrows, keep the list's normal behaviour.
        QListWidget::keyPressEvent(event);
    }
}

void CPlayListBox::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

// The base class is not asked, so files are accepted over any spot of the list and not just where
// an item would take them.
void CPlayListBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CPlayListBox::dropEvent(QDropEvent* event)
{
    std::vector<std::string> paths;
    // Links that are not local files are skipped, so DropFiles may get an empty list. The drop
    // position is not passed on.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    event->acceptProposedAction();
    m_view->DropFiles(paths);
}
