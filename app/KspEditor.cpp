// The KSP editor's view and frame.
#include "app/KspEditor.h"

#include "app/AppUserFolders.h"
#include "app/GenFileDialog.h"
#include "app/MainFrame.h"
#include "app/TunemillApp.h"
#include "document/TunemillDoc.h"
#include "editing/KspRecordText.h"
#include "ksp/KspRun.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SysColor.h"
#include "platform/ui/Wnd.h"
#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "settings/UserPath.h"
#include "ui/ScreenColors.h"
#include "views/base/ChildFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMdiArea>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

std::function<void(const std::string&, int)>& HelpHook()
{
    static std::function<void(const std::string&, int)> hook;
    return hook;
}

// The view that records now (one program-wide).
QPointer<CKspView>& Recorder()
{
    static QPointer<CKspView> view;
    return view;
}

QString KspResText(int id)
{
    const char* text = GetResString(GetResourceModule(), id);
    return QString::fromUtf8(text ? text : "");
}

// The string table's marker texts end lines in CR LF; the editor holds "\n".
QString EditorText(int id)
{
    return KspResText(id).remove('\r');
}

// The toolbar's own 16 x 15 pictures: a play triangle, a record dot, a stop square.
QIcon Picture(int which)
{
    QPixmap pixmap(16, 15);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (which == 0) {
        p.setBrush(QColor(0, 128, 0));
        const QPointF triangle[] = {{4, 2}, {13, 7.5}, {4, 13}};
        p.drawPolygon(triangle, 3);
    } else if (which == 1) {
        p.setBrush(QColor(200, 0, 0));
        p.drawEllipse(QRectF(3, 2, 10, 10));
    } else {
        p.setBrush(QColor(40, 40, 40));
        p.drawRect(QRectF(4, 3, 9, 9));
    }
    return QIcon(pixmap);
}

int ViewSetting(const char* key, int def)
{
    CTunemillApp* app = CTunemillApp::Get();
    return app ? app->GetIniInt(key, def, "KSP View") : def;
}

bool TransportPlays()
{
    CTunemillApp* app = CTunemillApp::Get();
    return app && app->IsTransportRunning();
}

}  // namespace

CTunemillDoc* KspFindSongWindow()
{
    CTunemillApp* app = CTunemillApp::Get();
    if (!app)
        return nullptr;
    if (CTunemillDoc* doc = app->GetActiveTunemillDoc())
        return doc;
    CMainFrame* main = app->GetMainFrame();
    if (!main)
        return nullptr;
    for (QMdiSubWindow* sub : main->GetMdiArea()->subWindowList(QMdiArea::ActivationHistoryOrder)) {
        auto* frame = dynamic_cast<CChildFrame*>(sub);
        if (frame && frame->GetDocument()) {
            main->GetMdiArea()->setActiveSubWindow(frame);
            return frame->GetDocument();
        }
    }
    return nullptr;
}

// ---- View

CKspView::CKspView(CKspDoc& doc, int tabSize, int kissTime, QWidget* parent)
    : QPlainTextEdit(parent), m_doc(doc), m_kissTime(kissTime)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(9);
    setFont(font);
    setTabStopDistance(fontMetrics().horizontalAdvance(QLatin1Char(' ')) * std::max(1, tabSize));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    QPalette colours = palette();
    colours.setColor(QPalette::Text, ToQColor(GetScreenColor(0)));
    colours.setColor(QPalette::Base, ToQColor(GetScreenColor(1)));
    setPalette(colours);
    m_flashTimer = new QTimer(this);
    m_flashTimer->setSingleShot(true);
    connect(m_flashTimer, &QTimer::timeout, this, [this] { EndFlash(); });
}

namespace {

// The first slice is a screen and more; the later ones take about half a frame each, so keys,
// paints and the transport's display keep their pace.
constexpr int kKspFirstSliceLines = 256;
constexpr int kKspMostSliceLines = 32768;
constexpr double kKspSliceMs = 8;

}  // namespace

void CKspView::BeginFill()
{
    if (m_fill != Fill::None)
        return;
    m_fill = Fill::Slicing;
    m_pendingAt = 0;
    // Nothing of the filling can be undone.
    document()->setUndoRedoEnabled(false);
    AppendPending(kKspFirstSliceLines);
    QTextCursor c = textCursor();
    c.movePosition(QTextCursor::Start);
    // A new program: NIL selected, so that typing replaces it.
    if (m_doc.GetText() == CKspDoc::kNewProgramText) {
        const int at = static_cast<int>(m_doc.GetText().find("NIL"));
        c.setPosition(at);
        c.setPosition(at + 3, QTextCursor::KeepAnchor);
    }
    setTextCursor(c);
    ensureCursorVisible();
    if (m_pendingAt >= m_doc.GetText().size())
        EndFill();
}

void CKspView::AppendPending(int lines)
{
    // The document's text stays as it is until the fill ends: whatever sets it fills first. Each
    // slice is decoded on its own, so the first screen waits for no more than its own lines; a
    // slice ends after a "\n", which is never inside a UTF-8 sequence.
    if (m_fill != Fill::Slicing)
        return;
    const std::string& text = m_doc.GetText();
    size_t end = m_pendingAt;
    while (lines-- > 0 && end < text.size()) {
        const size_t newline = text.find('\n', end);
        end = newline == std::string::npos ? text.size() : newline + 1;
    }
    if (end == m_pendingAt)
        return;
    // Lines split at their ends go in as the whole text would: each insert ends where the next
    // begins. The caret, at the top, stays where it is.
    QTextCursor at(document());
    at.movePosition(QTextCursor::End);
    at.insertText(QString::fromUtf8(text.data() + m_pendingAt, static_cast<qsizetype>(end - m_pendingAt)));
    m_pendingAt = end;
}

void CKspView::EndFill()
{
    if (m_fill == Fill::Done)
        return;
    m_fill = Fill::Done;
    if (m_fillTimer)
        m_fillTimer->stop();
    document()->setUndoRedoEnabled(true);
    // The text stays in the editor until a save or a run takes it; a change only marks.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_doc.IsModified()) {
            m_doc.SetModifiedFlag(true);
            if (onStateChanged)
                onStateChanged();
        }
    });
}

void CKspView::FillText()
{
    if (m_fill == Fill::Done)
        return;
    BeginFill();
    AppendPending(std::numeric_limits<int>::max());
    EndFill();
}

void CKspView::showEvent(QShowEvent* event)
{
    BeginFill();
    if (m_fill == Fill::Slicing && !m_fillTimer) {
        m_fillTimer = new QTimer(this);
        connect(m_fillTimer, &QTimer::timeout, this, [this] {
            // One insert a slice: every insert also lays out the last screen again for the scroll
            // bar, so many small ones would cost more than the lines. The next slice's size
            // follows how long this one took.
            QElapsedTimer slice;
            slice.start();
            AppendPending(m_sliceLines);
            const double taken = std::max<qint64>(slice.nsecsElapsed(), 1) / 1e6;
            m_sliceLines = std::clamp(static_cast<int>(m_sliceLines * kKspSliceMs / taken), kKspFirstSliceLines,
                                      kKspMostSliceLines);
            if (m_pendingAt >= m_doc.GetText().size())
                EndFill();
        });
        m_fillTimer->start(0);
    }
    QPlainTextEdit::showEvent(event);
}

void CKspView::resizeEvent(QResizeEvent* event)
{
    // Lines never wrap here, so a new width lays no line out differently; QPlainTextEdit would
    // still drop every line's layout, making one for each line that had none (tens of ms, and
    // megabytes, for a big program: the MDI area sizes a window after it has shown). It gets the
    // new height only; the text's width still follows the longest line laid out.
    if (lineWrapMode() != QPlainTextEdit::NoWrap) {
        QPlainTextEdit::resizeEvent(event);
        return;
    }
    QResizeEvent heightOnly(event->size(), QSize(event->size().width(), event->oldSize().height()));
    QPlainTextEdit::resizeEvent(&heightOnly);
}

CKspView::~CKspView()
{
    // Closing the recording view ends the recording: the next action would write into it.
    if (Recorder().data() == this || Recorder().isNull())
        SetKspRecordSink(nullptr);
    Recorder() = nullptr;
}

void CKspView::SetHelpHook(std::function<void(const std::string&, int)> hook)
{
    HelpHook() = std::move(hook);
}

void CKspView::UpdateDocument()
{
    FillText();
    m_doc.SetText(toPlainText().toStdString());
}

bool CKspView::IsRecording() const
{
    return Recorder().data() == this;
}

void CKspView::OnRun()
{
    // A program waiting in a box of its own (pause, a prompt) is still running: nothing at all,
    // not even taking the text, which that run may be reading.
    if (TransportPlays() || IsRecording() || KspGetRunning())
        return;
    CTunemillDoc* song = KspFindSongWindow();
    if (!song) {
        WarningMessageText(KspResText(kKspNoSongText));
        return;
    }
    UpdateDocument();
    // The run reads its own copy: a save or a run of this editor while it waits replaces the
    // document's text.
    const std::string text = m_doc.GetText();
    KspRun(song, text.c_str(), nullptr, 0, nullptr, nullptr);
}

void CKspView::InsertLine(const std::string& text)
{
    FillText();
    EndFlash();
    QTextCursor c = textCursor();
    if (!c.atBlockStart())
        c.insertText(QStringLiteral("\n"));
    c.insertText(QLatin1Char('\t') + QString::fromUtf8(text.c_str()) + QLatin1Char('\n'));
    setTextCursor(c);
}

void CKspView::OnRecord()
{
    if (IsRecording())
        return;
    FillText();
    if (!KspFindSongWindow()) {
        WarningMessageText(KspResText(kKspNoSongText));
        return;
    }
    if (CKspView* other = Recorder().data())
        other->OnStopRecording();
    insertPlainText(EditorText(kKspRecordStartText));
    Recorder() = this;
    // The first command recorded writes its whole selection.
    KspSetRecordCount(0);
    QPointer<CKspView> self(this);
    SetKspRecordSink([self](const std::string& text) {
        if (self)
            self->InsertLine(text);
    });
    if (onStateChanged)
        onStateChanged();
}

void CKspView::OnStopRecording()
{
    if (!IsRecording())
        return;
    FillText();
    SetKspRecordSink(nullptr);
    Recorder() = nullptr;
    insertPlainText(EditorText(kKspRecordEndText));
    if (onStateChanged)
        onStateChanged();
}

std::string CKspView::HelpWord()
{
    FillText();
    const QString text = toPlainText();
    int at = textCursor().position();
    while (at < text.size() && text[at] == '(')
        ++at;
    auto stops = [](QChar c) { return c.isSpace() || c == '(' || c == ')'; };
    int begin = at;
    while (begin > 0 && !(text[begin - 1].isSpace() || text[begin - 1] == '('))
        --begin;
    int end = at;
    while (end < text.size() && !(text[end].isSpace() || text[end] == ')'))
        ++end;
    const QString word = text.mid(begin, end - begin);
    if (word.isEmpty() || stops(word[0]))
        return {};
    return word.toStdString();
}

void CKspView::keyPressEvent(QKeyEvent* event)
{
    FillText();
    // A key typed while the match shows goes where the caret was, not over the selected "(".
    EndFlash();
    switch (event->key()) {
    case Qt::Key_Tab:
        insertPlainText(QStringLiteral("\t"));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const QString line = textCursor().block().text().left(256);
        int n = 0;
        while (n < line.size() && (line[n] == '\t' || line[n] == ' '))
            ++n;
        insertPlainText(QLatin1Char('\n') + line.left(n));
        ensureCursorVisible();
        return;
    }
    case Qt::Key_F1: {
        const std::string word = HelpWord();
        if (HelpHook())
            HelpHook()(word, word.empty() ? kKspGeneralHelpContext : 0);
        return;
    }
    default: break;
    }
    QPlainTextEdit::keyPressEvent(event);
    if (event->text() == QLatin1String(")") && m_kissTime > 0)
        FlashMatch();
}

void CKspView::FlashMatch()
{
    const QString text = toPlainText();
    const QTextCursor before = textCursor();
    int depth = 1;
    for (int i = before.position() - 2; i >= 0; --i) {
        if (text[i] == ')')
            ++depth;
        else if (text[i] == '(' && --depth == 0) {
            QTextCursor c = before;
            c.setPosition(i);
            c.setPosition(i + 1, QTextCursor::KeepAnchor);
            setTextCursor(c);
            ensureCursorVisible();
            // The caret comes back on a timer: the user-interface thread never sleeps.
            m_flashReturn = before.position();
            m_flashTimer->start(m_kissTime);
            return;
        }
    }
    MessageBeep();
}

void CKspView::EndFlash()
{
    if (m_flashReturn < 0)
        return;
    m_flashTimer->stop();
    QTextCursor back = textCursor();
    back.setPosition(std::min(m_flashReturn, static_cast<int>(document()->characterCount()) - 1));
    m_flashReturn = -1;
    setTextCursor(back);
}

void CKspView::mousePressEvent(QMouseEvent* event)
{
    FillText();
    // A click during the flash places the caret itself: the timer must not take it back.
    m_flashTimer->stop();
    m_flashReturn = -1;
    QPlainTextEdit::mousePressEvent(event);
}

// ---- Frame

CKspViewFrame::CKspViewFrame(CKspDoc doc, QWidget* parent) : QMdiSubWindow(parent), m_doc(std::move(doc))
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(body);
    bar->setIconSize(QSize(16, 15));
    m_run = bar->addAction(Picture(0), QStringLiteral("Run"));
    m_run->setToolTip(QStringLiteral("Run"));
    m_run->setStatusTip(QStringLiteral("Start the KSP program"));
    bar->addSeparator();
    m_record = bar->addAction(Picture(1), QStringLiteral("Record"));
    m_record->setToolTip(QStringLiteral("Record"));
    m_record->setStatusTip(QStringLiteral("Start recording a KSP program"));
    m_stop = bar->addAction(Picture(2), QStringLiteral("Stop"));
    m_stop->setToolTip(QStringLiteral("Stop"));
    m_stop->setStatusTip(QStringLiteral("Stop recording the KSP program"));
    layout->addWidget(bar);
    m_view = new CKspView(m_doc, ViewSetting("TabSize", 2), ViewSetting("KissTime", 350), body);
    layout->addWidget(m_view);
    setWidget(body);
    connect(m_run, &QAction::triggered, m_view, [this] { m_view->OnRun(); });
    connect(m_record, &QAction::triggered, m_view, [this] { m_view->OnRecord(); });
    connect(m_stop, &QAction::triggered, m_view, [this] { m_view->OnStopRecording(); });
    m_view->onStateChanged = [this] {
        UpdateTitle();
        UpdateButtons();
    };
    // Run follows the transport as well.
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [this] { UpdateButtons(); });
    poll->start(250);
    UpdateTitle();
    UpdateButtons();
}

void CKspViewFrame::UpdateTitle()
{
    setWindowTitle(QString::fromStdString(m_doc.GetTitle()) + (m_doc.IsModified() ? QStringLiteral("*") : QString()) +
                   QStringLiteral(" - ") + KspResText(kKspViewTitleText));
}

void CKspViewFrame::UpdateButtons()
{
    const bool recording = m_view->IsRecording();
    m_run->setEnabled(!TransportPlays() && !recording);
    m_record->setEnabled(!recording);
    m_stop->setEnabled(recording);
}

bool CKspViewFrame::Save(const std::string& path)
{
    m_view->UpdateDocument();
    std::string error;
    if (!m_doc.Save(path, &error)) {
        WarningMessageText(QString::fromStdString(error));
        return false;
    }
    UpdateTitle();
    return true;
}

bool CKspViewFrame::SaveCommand(bool saveAs)
{
    std::string path = m_doc.GetPathName();
    if (saveAs || path.empty()) {
        const QString name = QString::fromStdString(path.empty() ? m_doc.GetTitle() : path);
        CGenFileDialog dialog(false, KspResText(16721), name, QStringLiteral("KSP Scripts^*.KSP;*.ksp"), this);
        dialog.setWindowTitle(QStringLiteral("Save As"));
        if (path.empty())
            if (CUserPath* folder = GetAppUserFolder("KspFolder"))
                dialog.setDirectory(QString::fromStdString(folder->GetPath()));
        if (dialog.exec() != QDialog::Accepted)
            return false;
        path = dialog.GetPathName().toStdString();
        if (path.empty())
            return false;
    }
    return Save(path);
}

void CKspViewFrame::closeEvent(QCloseEvent* event)
{
    if (m_doc.IsModified()) {
        const int answer = MessageBoxText(this, QStringLiteral("Save changes to %1?").arg(QString::fromStdString(m_doc.GetTitle())),
                                          QString(), MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL || (answer == IDYES && !SaveCommand(false))) {
            event->ignore();
            return;
        }
    }
    m_view->OnStopRecording();
    QMdiSubWindow::closeEvent(event);
}

CKspViewFrame* ActiveKspEditor()
{
    CTunemillApp* app = CTunemillApp::Get();
    CMainFrame* main = app ? app->GetMainFrame() : nullptr;
    return main ? dynamic_cast<CKspViewFrame*>(main->GetMdiArea()->activeSubWindow()) : nullptr;
}

CKspViewFrame* OpenKspEditor(const std::string& path)
{
    CKspDoc doc;
    std::string error;
    if (!path.empty() && !doc.Load(path, &error)) {
        WarningMessageText(QString::fromStdString(error));
        return nullptr;
    }
    auto* frame = new CKspViewFrame(std::move(doc));
    CTunemillApp* app = CTunemillApp::Get();
    if (CMainFrame* main = app ? app->GetMainFrame() : nullptr) {
        main->GetMdiArea()->addSubWindow(frame);
        frame->show();
        main->GetMdiArea()->setActiveSubWindow(frame);
    } else {
        frame->show();
    }
    // Focus without waiting for the rest of a big program's text.
    frame->ViewFilling()->setFocus();
    return frame;
}
