/*
 * Hosts the event list in a frame with a tool bar and a row of column titles, and turns letter
 * keys and tool buttons into commands. Buttons go through OnCmdMsg to the view, while an event
 * filter on the view catches its key presses and looks them up in the letter table. The view
 * reports back through two callbacks, which repaint the column titles or refresh the frame title
 * and the buttons. The saved state is the window placement followed by the view's track numbers.
 */
#include "views/eventlist/EventViewFrame.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "document/TunemillDoc.h"
#include "platform/sys/File.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/SysColor.h"
#include "resources/CommandIds.h"
#include "resources/CommandTable.h"
#include "views/base/CmdUI.h"
#include "views/eventlist/EventView.h"
#include "views/eventlist/EventViewFactory.h"
#include "views/timeline/ToolFaces.h"

#include <QKeyEvent>
#include <QPainter>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The column titles between the tool bar and the list, scrolled with the list's first column.
class CEventListHeader : public QWidget {
public:
    explicit CEventListHeader(CEventView* view, QWidget* parent) : QWidget(parent), m_view(view)
    {
        // One and a half rows but at least 15 pixels, plus 3: a row height of 16 gives 24 + 3 =
        // 27, and one of 8 gives 12, raised to 15, so 18.
        setFixedHeight(std::max(CEventView::RowHeight() * 3 / 2, 15) + 3);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), ToQColor(GetSysColor(COLOR_BTNFACE)));
        p.setFont(CInterfaceFont::Normal());
        const int cw = CEventView::CharWidth();
        const int first = m_view->GetFirstColumn();
        for (int c = first; c < CEventView::kColumns; ++c) {
            // Column positions count characters, so the first visible column's position is
            // subtracted before scaling to pixels. With that column at 10, this one at 18 and
            // characters 7 pixels wide, left is 8 * 7 + 2 = 58.
            const int left = (CEventView::ColumnX(c) - CEventView::ColumnX(first)) * cw + 2;
            // Column 8 takes whatever width is left in the window.
            const int right = c == 8 ? width() : left + (CEventView::ColumnWidth(c) + 1) * cw;
            const QRect r(left, 0, right - left, height() - 1);
            // Light top and left edges with dark bottom and right ones make each title look like a
            // raised button.
            p.setPen(ToQColor(GetSysColor(COLOR_BTNHIGHLIGHT)));
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(ToQColor(GetSysColor(COLOR_BTNSHADOW)));
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
            p.setPen(ToQColor(GetSysColor(COLOR_BTNTEXT)));
            const char* title = GetResString(GetResourceModule(), CEventView::ColumnTitleId(c));
            p.drawText(r.adjusted(1, 1, -1, -1), Qt::AlignCenter, QString::fromUtf8(title ? title : ""));
        }
    }

private:
    CEventView* m_view;
};

// Our own small faces: the kind's accelerator letter, or a sign for the event commands.
QIcon ToolFace(int id, char letter)
{
    return PaintToolFace([&](QPainter& p) {
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont font = CInterfaceFont::Bold();
        font.setPixelSize(11);
        p.setFont(font);
        p.setPen(id <= CEventView::ID_KIND_LAST ? QColor(0, 0, 128) : QColor(128, 0, 0));
        QString text = QString(QChar(letter));
        if (id == ID_INSERT_EVENT)
            text = QStringLiteral("+");
        else if (id == ID_DELETE_EVENT)
            text = QStringLiteral("\u2212");
        p.drawText(QRect(0, 0, 16, 15), Qt::AlignCenter, text);
    });
}

} // namespace

// One table serves both the keyboard and the button faces. Letters are upper case because Qt's key
// codes for A to Z equal those characters, and each may occur only once, since the key lookup
// stops at the first match.
const std::pair<char, int> CEventViewFrame::kAccelerators[21] = {
    {'A', ID_KIND_PATCH}, {'B', ID_KIND_PITCH_WHEEL}, {'C', ID_KIND_CONTROLLER}, {'D', ID_DELETE_EVENT}, {'E',
     ID_KIND_EXPRESSION}, {'F', ID_KIND_CHANNEL_AFTERTOUCH}, {'H', ID_KIND_HAIRPIN},
    {'I', ID_INSERT_EVENT}, {'K', ID_KIND_KEY_AFTERTOUCH}, {'L', ID_KIND_LYRIC}, {'M', ID_KIND_MCI}, {'N',
     ID_KIND_NOTE}, {'O', ID_KIND_CHORD}, {'P', ID_KIND_NRPN},
    {'S', ID_KIND_SYSX_BANK}, {'T', ID_PICK_TRACKS}, {'U', ID_KIND_AUDIO}, {'V', ID_EVENT_MANAGER}, {'X',
     ID_KIND_TEXT}, {'Y', ID_KIND_SYSX_DATA}, {'Z', ID_KIND_RPN},
};

CEventViewFrame::CEventViewFrame(CTunemillDoc* doc, CEventView* view) : CTimelineFrame(doc)
{
    m_view = view ? view : new CEventView(doc);
    QVBoxLayout* layout = CreateToolBarHost();
    CreateToolBar();
    QWidget* host = layout->parentWidget();
    // The layout makes the host widget the parent of header and view, so both are destroyed with
    // it.
    m_header = new CEventListHeader(m_view, host);
    layout->addWidget(m_header);
    layout->addWidget(m_view, 1);
    setWidget(host);
    m_view->installEventFilter(this);
    m_view->SetColumnTitlesChanged([this] { m_header->update(); });
    m_view->SetTitleChanged([this] {
        OnUpdateFrameTitle();
        UpdateToolButtons();
    });
    m_view->setFocus();
    UpdateToolButtons();
}

CEventViewFrame::~CEventViewFrame()
{
    // Done here because m_view is still valid and virtual calls still reach this class; in a base
    // class destructor they no longer would.
    SaveStateToRegistry();
}

void CEventViewFrame::CreateToolBar()
{
    auto letterOf = [](int id) {
        for (const auto& [letter, command] : kAccelerators)
            if (command == id)
                return letter;
        return ' ';
    };
    // The order of the buttons from left to right; a 0 stands for a separator.
    const int order[] = {ID_KIND_NOTE, ID_KIND_KEY_AFTERTOUCH, ID_KIND_CONTROLLER, ID_KIND_PATCH,
                         ID_KIND_CHANNEL_AFTERTOUCH, ID_KIND_PITCH_WHEEL, ID_KIND_RPN, ID_KIND_NRPN, 0,
                         ID_KIND_SYSX_BANK, ID_KIND_SYSX_DATA, ID_KIND_TEXT, ID_KIND_LYRIC,
                         ID_KIND_MCI, ID_KIND_AUDIO, 0, ID_KIND_EXPRESSION, ID_KIND_HAIRPIN, ID_KIND_CHORD, 0, ID_EVENT_MANAGER, ID_INSERT_EVENT, ID_DELETE_EVENT, ID_PICK_TRACKS};
    for (int id : order) {
        if (!id) {
            m_toolBar->addSeparator();
            continue;
        }
        // The flag is true for the kind commands alone, by the same test with which
        // UpdateToolButtons picks the buttons to check.
        AddToolButton(id, ToolFace(id, letterOf(id)), id <= CEventView::ID_KIND_LAST, true);
    }
}

void CEventViewFrame::OnToolButton(int id)
{
    OnCmdMsg(id, nullptr);
    UpdateToolButtons();
    // The click may have moved the focus; the key filter sees only keys sent to the view.
    m_view->setFocus();
}

// The kind is found by the command's offset from ID_KIND_FIRST, so kKindOfCommand must keep the
// order of the command ids: the third kind command reads entry 2.
void CEventViewFrame::UpdateToolButtons()
{
    // A kind's button is pressed while the kind is hidden.
    for (const auto& [id, action] : m_actions)
        if (id <= CEventView::ID_KIND_LAST)
            action->setChecked(!m_view->GetCursor().IsShown(CEventView::kKindOfCommand[id - CEventView::ID_KIND_FIRST]));
}

bool CEventViewFrame::TranslateAccelerator(int key, Qt::KeyboardModifiers modifiers)
{
    for (const auto& [letter, id] : kAccelerators)
        if (key == letter)
            return RunAccelerator(key, modifiers, {{key, id}}, false);
    return false;
}

bool CEventViewFrame::eventFilter(QObject* watched, QEvent* event)
{
    // While the view holds the mouse grab, letters are not taken as commands and go on to the base
    // class filter. Otherwise a handled key returns true, which keeps it from the view.
    if (watched == m_view && event->type() == QEvent::KeyPress && QWidget::mouseGrabber() != m_view) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (TranslateAccelerator(key->key(), key->modifiers()))
            return true;
    }
    return CChildFrame::eventFilter(watched, event);
}

CAppViewFactory* CEventViewFrame::GetFactory()
{
    return GetEventViewFactory();
}

CView* CEventViewFrame::GetView()
{
    return m_view;
}

void CEventViewFrame::GetFrameTitle(std::string& title)
{
    CTunemillDoc* doc = GetDocument();
    if (doc && doc->IsModified())
        title += "*";
    m_view->GetTitleText(title);
}

bool CEventViewFrame::GetTracks(int flag, std::set<CTrack*>& tracks)
{
    return m_view->GetTracks(flag, tracks);
}

bool CEventViewFrame::OnCmdMsg(int id, CCmdUI* ui)
{
    return m_view->OnCmdMsg(id, ui);
}

// The order of writing must match the order of reading in LoadState. On failure the result is
// false, but nothing here takes back what was already written.
bool CEventViewFrame::SaveState(CFile& file)
{
    try {
        if (!WritePlacement(file))
            return false;
        m_view->WriteTrackNumbers(file);
    } catch (const CFileException&) {
        return false;
    }
    return true;
}

bool CEventViewFrame::LoadState(CFile& file, const GUID&, uint32_t size, bool keepTracks)
{
    // Everything is read before anything changes: a short or wrong record leaves the view as it was.
    SWindowPlacement placement;
    std::vector<int> numbers;
    try {
        // The order of the tests matters: a size of 47 is refused before anything is read, and the
        // placement must be read first to bring the file to the track numbers.
        if (size < 48 || !ReadPlacement(file, size, placement) || !CEventView::ReadTrackNumbers(file, size, numbers))
            return false;
    } catch (const CFileException&) {
        return false;
    }
    RestorePlacement(placement);
    m_view->ApplyState(numbers, keepTracks);
    return true;
}
