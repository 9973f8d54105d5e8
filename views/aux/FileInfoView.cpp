/*
 * Edits a song's information texts in six lines and a comments box on a scrolling page, with a
 * button for the file's statistics. The constructor copies the song's texts into the fields;
 * typing only marks the document modified, and the texts go back when StoreInSong is called or the
 * view is destroyed. m_focusIndex remembers the current field, so that focus can return to it
 * after a message box or a change of frame state. The event filter serves both the page, whose
 * resizing lays the fields out, and the fields, whose Tab and Escape keys it handles.
 */
#include "views/aux/FileInfoView.h"

#include "QRVUtil/StringDictDict.h"
#include "document/FileStats.h"
#include "document/TunemillDoc.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/MessageBox.h"
#include "song/Seq.h"
#include "ui/UiStrings.h"
#include "views/aux/FileInfoViewFactory.h"
#include "views/base/AppViews.h"
#include "views/base/ChildFrame.h"
#include "views/base/DocViewList.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>
#include <map>

namespace {

// The six labels are loaded as kFirstLabel + k, so their string ids must stay consecutive and in
// field order.
constexpr int kFirstLabel = 16997; // "Title:" .. "Keywords:"
constexpr int kStatsText = 17003;
constexpr int kInstructionsWidth = 16720;
constexpr int kTitleFormat = 17348;

std::map<const CTunemillDoc*, CFileInfoView*>& FileInfoViews()
{
    static std::map<const CTunemillDoc*, CFileInfoView*> views;
    return views;
}

// The song keeps line breaks as CR LF; the edit as LF.
QString FromSongText(const char* text)
{
    return QString::fromUtf8(text ? text : "").replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Only the comments are multi-line: there "a", LF, "b" is stored as "a", CR LF, "b". The single
// lines are stored as they are.
std::string ToSongText(const QString& text, bool multiLine)
{
    QString t = text;
    if (multiLine)
        t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t.toStdString();
}

} // namespace

CFileInfoView::CFileInfoView(CTunemillDoc* doc) : CView(doc)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    const QFont& ui = CInterfaceFont::Normal();
    const int w = CInterfaceFont::BoldAvgCharWidth();
    // Wide enough for the measured string plus one character of margin, and never under 13
    // characters.
    m_labelWidth = std::max(13 * w, w + QFontMetrics(ui).horizontalAdvance(LoadUiString(kInstructionsWidth)));
    // The fields sit on a page that scrolls once the window is too small to show them all.
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setBackgroundRole(QPalette::Button);
    m_page = new QWidget;
    m_page->setAutoFillBackground(true);
    m_page->setBackgroundRole(QPalette::Button);
    m_page->setMinimumSize(MinimumPageSize());
    m_page->installEventFilter(this);
    m_scroll->setWidget(m_page);
    for (int k = 0; k < 6; ++k) {
        m_labels[k] = new QLabel(LoadUiString(kFirstLabel + k), m_page);
        m_labels[k]->setFont(ui);
        m_labels[k]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    m_stats = new QPushButton(LoadUiString(kStatsText), m_page);
    m_stats->setFont(ui);
    // The button takes no focus when clicked, and the handler puts the focus back in the
    // remembered field once the message box has closed.
    m_stats->setFocusPolicy(Qt::NoFocus);
    connect(m_stats, &QPushButton::clicked, this, [this] {
        ShowStatistics();
        FocusField(m_focusIndex);
    });
    for (int k = 0; k < 6; ++k) {
        m_lines[k] = new QLineEdit(m_page);
        connect(m_lines[k], &QLineEdit::textChanged, this, [this] { OnFieldChanged(); });
    }
    m_comments = new QPlainTextEdit(m_page);
    m_comments->setTabChangesFocus(true);
    connect(m_comments, &QPlainTextEdit::textChanged, this, [this] { OnFieldChanged(); });
    for (int k = 0; k < kFieldCount; ++k) {
        GetField(k)->setFont(ui);
        GetField(k)->installEventFilter(this);
    }
    if (doc) {
        UpdateFileStats(*doc, false);
        FileInfoViews()[doc] = this;
    }
    FillFields();
    FocusField(0);
}

CFileInfoView::~CFileInfoView()
{
    // The field widgets are children that QWidget's destructor deletes later, so their texts can
    // still be read here.
    if (CTunemillDoc* doc = GetDocument()) {
        // Closed by the user: the song no longer opens with the view.
        if (!IsClosingDocumentViews() && doc->GetSong())
            doc->GetSong()->SetShowInfo(false);
        StoreFields();
    }
    // The entry is looked up by view, not by document, so it goes even when the view no longer has
    // a document.
    for (auto it = FileInfoViews().begin(); it != FileInfoViews().end(); ++it)
        if (it->second == this) {
            FileInfoViews().erase(it);
            break;
        }
}

void CFileInfoView::OnInitialUpdate()
{
    if (QMdiSubWindow* frame = GetChildFrame()) {
        const int w = CInterfaceFont::BoldAvgCharWidth(), h = CInterfaceFont::LineHeight();
        // The frame's size less the view's is what the borders and caption take; adding 72
        // characters by 26 lines gives the view itself that size.
        frame->resize(frame->size() - size() + QSize(72 * w, 26 * h));
    }
    LayOut();
    FocusField(0);
}

CFileInfoView* CFileInfoView::FindFor(const CTunemillDoc* doc)
{
    auto it = FileInfoViews().find(doc);
    return it == FileInfoViews().end() ? nullptr : it->second;
}

CAppViewFactory* CFileInfoView::GetFactory()
{
    return GetFileInfoViewFactory();
}

void CFileInfoView::GetFrameTitle(std::string& title)
{
    char text[600];
    // A title too long for the buffer is cut, not overrun.
    std::snprintf(text, sizeof text, GetResString(GetResourceModule(), kTitleFormat), title.c_str());
    title = text;
}

bool CFileInfoView::SaveState(CFile& file)
{
    return WritePlacement(file);
}

bool CFileInfoView::LoadState(CFile& file, const GUID&, uint32_t size, bool)
{
    SWindowPlacement wp;
    if (size != sizeof wp || !ReadPlacement(file, size, wp))
        return false;
    RestorePlacement(wp);
    FocusField(m_focusIndex);
    return true;
}

void CFileInfoView::ShowFrameState(int state)
{
    CAppView::ShowFrameState(state);
    // The change of state can hide and show the widgets, which moves the focus; this brings it
    // back.
    FocusField(m_focusIndex);
}

void CFileInfoView::StoreInSong()
{
    CSeq* song = GetDocument() ? GetDocument()->GetSong() : nullptr;
    if (!song)
        return;
    QMdiSubWindow* frame = GetChildFrame();
    // A minimised view counts as not shown, so the song is stored with the flag off.
    song->SetShowInfo(!(frame && frame->isMinimized()));
    StoreFields();
}

// 0 to 5 are the lines, 6 the comments; other indexes give null.
QWidget* CFileInfoView::GetField(int index) const
{
    if (index >= 0 && index < 6)
        return m_lines[index];
    return index == 6 ? m_comments : nullptr;
}

QString CFileInfoView::GetFieldText(int index) const
{
    if (index >= 0 && index < 6)
        return m_lines[index]->text();
    return index == 6 ? m_comments->toPlainText() : QString();
}

void CFileInfoView::SetFieldText(int index, const QString& text)
{
    if (index >= 0 && index < 6)
        m_lines[index]->setText(text);
    else if (index == 6)
        m_comments->setPlainText(text);
}

void CFileInfoView::FillFields()
{
    CSeq* song = GetDocument() ? GetDocument()->GetSong() : nullptr;
    if (!song)
        return;
    // Setting the texts fires the same change signals as typing. The flag makes OnFieldChanged
    // ignore them, or merely opening the view would mark the document modified.
    m_filling = true;
    for (int k = 0; k < kFieldCount; ++k)
        SetFieldText(k, FromSongText(song->GetText(CSeq::EText(k))));
    m_filling = false;
}

void CFileInfoView::StoreFields()
{
    CSeq* song = GetDocument() ? GetDocument()->GetSong() : nullptr;
    if (!song)
        return;
    for (int k = 0; k < kFieldCount; ++k)
        song->SetText(CSeq::EText(k), ToSongText(GetFieldText(k), k == 6).c_str());
}

void CFileInfoView::OnFieldChanged()
{
    if (!m_filling && GetDocument())
        GetDocument()->SetModifiedFlag(true);
}

void CFileInfoView::ShowStatistics()
{
    CTunemillDoc* doc = GetDocument();
    bool noData = false;
    const std::string text = doc ? FileStatsText(*doc, &noData) : std::string();
    // Without a document, text or data there is only a beep and no empty box.
    if (text.empty() || noData) {
        MessageBeep();
        return;
    }
    MessageBoxText(this, QString::fromUtf8(text.c_str()), QString(), MB_OK | MB_ICONINFORMATION);
}

void CFileInfoView::FocusField(int index)
{
    // Wraps both ways over the seven fields: -1 becomes (-1 + 7) % 7 = 6, the comments, and 7
    // becomes 0, the first line.
    m_focusIndex = (index % kFieldCount + kFieldCount) % kFieldCount;
    GetField(m_focusIndex)->setFocus();
    m_scroll->ensureWidgetVisible(GetField(m_focusIndex), 0, 0);
}

QSize CFileInfoView::MinimumPageSize() const
{
    // The labels, twenty characters of each line and a line of comments.
    const int w = CInterfaceFont::BoldAvgCharWidth(), h = CInterfaceFont::LineHeight();
    // Matches LayOut: at this width the lines get 31 - 1 - 10 = 20 characters. In height, the
    // comments start at 13 lines, need 7/4 of a line and leave half a line below.
    return QSize(m_labelWidth + 31 * w, 13 * h + 7 * h / 4 + h / 2);
}

// Called from a field's own key event, so the frame must not be destroyed at once: both the queued
// close and deleteLater wait for the event loop.
void CFileInfoView::CloseView()
{
    QMdiSubWindow* frame = GetChildFrame();
    if (!frame)
        return;
    // The song's only window closes as any last window does (the song may ask to be saved).
    if (CDocViewList::GetFrames(GetDocument()).size() <= 1)
        QMetaObject::invokeMethod(frame, "close", Qt::QueuedConnection);
    else
        frame->deleteLater();
}

bool CFileInfoView::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_page) {
        QMdiSubWindow* frame = GetChildFrame();
        // A minimised frame's sizes are ignored, so the fields keep their layout until it is
        // restored.
        if (e->type() == QEvent::Resize && !(frame && frame->isMinimized()))
            LayOut();
        return CView::eventFilter(watched, e);
    }
    int field = -1;
    for (int k = 0; k < kFieldCount; ++k)
        if (watched == GetField(k))
            field = k;
    if (field < 0)
        return CView::eventFilter(watched, e);
    // The user picks a field with the mouse (or Tab, handled below); focus that moves on its own
    // (a frame changing state hides and shows its widgets) leaves the remembered field alone.
    if (e->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(e)->reason() == Qt::MouseFocusReason)
        m_focusIndex = field;
    if (e->type() == QEvent::ShortcutOverride) {
        // '/' is text in the fields, never the program's key.
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Slash && !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
            // Accepting the override makes Qt deliver the key to the field as an ordinary key
            // press instead of running a shortcut.
            e->accept();
            return true;
        }
    }
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        // Shift+Tab can arrive as Backtab or as Tab with Shift. Returning true keeps Qt's own
        // focus chain out, so m_focusIndex stays true to the focused field.
        if (key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier))) {
            FocusField(field - 1);
            return true;
        }
        if (key->key() == Qt::Key_Tab) {
            FocusField(field + 1);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            CloseView();
            return true;
        }
    }
    return CView::eventFilter(watched, e);
}

void CFileInfoView::LayOut()
{
    const int w = CInterfaceFont::BoldAvgCharWidth(), h = CInterfaceFont::LineHeight();
    const int cw = m_page->width(), ch = m_page->height(), L = m_labelWidth;
    for (int k = 0; k < 6; ++k)
        m_labels[k]->setGeometry(w, h + 2 * k * h, L, h + 3 * h / 4);
    m_stats->setGeometry(cw - 9 * w, h / 2, 8 * w, 3 * h / 2);
    // The lines end 11 characters from the right edge, two short of the statistics button, which
    // starts at 9. On a very narrow page this goes negative, hence the minimum width of 1 below.
    const int field = std::max(cw - L - w, 5 * w) - 10 * w;
    // Rows are two line heights apart: with h = 16 the first line covers 8 to 36 and the next
    // starts at 40. The sixth ends at 196, above the comments at 208.
    for (int k = 0; k < 6; ++k)
        m_lines[k]->setGeometry(L, h / 2 + 2 * k * h, std::max(1, field), 7 * h / 4);
    m_comments->setGeometry(w, 13 * h, std::max(1, cw - 2 * w), std::max(ch - h / 2 - 13 * h, 7 * h / 4));
}

void CFileInfoView::resizeEvent(QResizeEvent* e)
{
    CView::resizeEvent(e);
    // The page follows and lays its fields out when its own size changes.
    m_scroll->setGeometry(rect());
}

void CFileInfoView::focusInEvent(QFocusEvent* e)
{
    CView::focusInEvent(e);
    // Focus given to the view itself goes on to the first field, which also becomes the remembered
    // one.
    FocusField(0);
}

void CFileInfoView::hideEvent(QHideEvent* e)
{
    CView::hideEvent(e);
    QMdiSubWindow* frame = GetChildFrame();
    // Minimising hides the view too; only hiding with the frame not minimised saves the state.
    if (frame && !frame->isMinimized())
        SaveStateToRegistry();
}
