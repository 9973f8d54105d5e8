/*
 * Puts the play list's view under a tool bar and carries commands between the buttons, the view
 * and the document template. A button press sends its id through OnCmdMsg, which tries the view
 * first and then handles Save, Save As and Close through the template. The same route, given a
 * CCmdUI, answers whether a button is enabled or checked, and a timer repeats that question for
 * the whole bar. Closing the window is left to the template while this frame is the template's
 * own. Detach has to come before the view goes away, since the timer and the buttons use the view
 * pointer until then.
 */
#include "views/playlist/PlayListViewFrame.h"

#include "resources/CommandIds.h"
#include "views/playlist/PlayListDocTemplate.h"
#include "views/playlist/PlayListView.h"

#include "resources/pictures/PlayListAdd.xpm"
#include "resources/pictures/PlayListDelay.xpm"
#include "resources/pictures/PlayListEnable.xpm"
#include "resources/pictures/PlayListFullPath.xpm"
#include "resources/pictures/PlayListNext.xpm"
#include "resources/pictures/PlayListRemove.xpm"
#include "resources/pictures/PlayListRepeat.xpm"

#include "document/WindowPlacement.h"
#include "settings/RegKey.h"
#include "ui/UiStrings.h"
#include "views/base/CmdUI.h"
#include "views/base/FramePlacement.h"

#include <QAction>
#include <QCloseEvent>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

namespace {

enum { kCmdFileClose = ID_FILE_CLOSE, kCmdFileSave = ID_FILE_SAVE, kCmdFileSaveAs = ID_FILE_SAVE_AS };
constexpr const char* kSettingsKey = "Play List view";
// How often the buttons follow their update handlers (as the idle update would).
constexpr int kUpdateMs = 200;

struct SButton {
    int id;
    const char* const* picture;
};
// 0 is a separator.
const SButton kButtons[] = {
    {ID_PLAYLIST_ENABLE, PlayListEnable_xpm}, {ID_PLAYLIST_NEXT_SONG, PlayListNext_xpm}, {ID_PLAYLIST_REPEAT,
     PlayListRepeat_xpm}, {0, nullptr},
    {ID_PLAYLIST_ADD_SONG, PlayListAdd_xpm},    {ID_PLAYLIST_REMOVE_SONG, PlayListRemove_xpm}, {ID_PLAYLIST_DELAY,
     PlayListDelay_xpm}, {0, nullptr},
    {ID_PLAYLIST_FULL_PATH, PlayListFullPath_xpm},
};

// The tip of a command: the text behind the "\n" of its string.
QString Tip(int id)
{
    const QString text = LoadUiString(id);
    const int nl = text.indexOf(QLatin1Char('\n'));
    // A string without a line break is used whole; "Go to the next song\nNext Song" gives "Next
    // Song".
    return nl < 0 ? text : text.mid(nl + 1);
}

} // namespace

CPlayListViewFrame::CPlayListViewFrame(CPlayListView* view) : CChildFrame(nullptr, nullptr), m_view(view)
{
    setObjectName(QStringLiteral("PlayListViewFrame"));
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new QToolBar(body);
    m_toolBar->setObjectName(QStringLiteral("PlayListToolBar"));
    m_toolBar->setIconSize(QSize(16, 15));
    for (const SButton& b : kButtons) {
        if (!b.id) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction* action = m_toolBar->addAction(QIcon(QPixmap(b.picture)), Tip(b.id));
        // The id kept as the action's data is how GetAction and UpdateToolBar find a button;
        // separators carry none, which reads as 0.
        action->setData(b.id);
        action->setToolTip(Tip(b.id));
        const int id = b.id;
        QObject::connect(action, &QAction::triggered, this, [this, id] {
            OnCmdMsg(id, nullptr);
            // A click flips a checkable action by itself, so the real state is read back at once
            // instead of at the next tick.
            UpdateToolBar();
        });
    }
    layout->addWidget(m_toolBar);
    layout->addWidget(view, 1);
    setWidget(body);
    view->installEventFilter(this);
    OnUpdateFrameTitle();
    m_updateTimer = new QTimer(this);
    QObject::connect(m_updateTimer, &QTimer::timeout, this, [this] { UpdateToolBar(); });
    m_updateTimer->start(kUpdateMs);
    UpdateToolBar();
}

CPlayListViewFrame::~CPlayListViewFrame()
{
    const SWindowPlacement wp = GetFramePlacement(this);
    CRegKey(kSettingsKey, CRegKey::modeCreate).SetBinary("Layout", &wp, sizeof wp);
}

void CPlayListViewFrame::RestorePlacement()
{
    TrackFramePlacement(this);
    CRegKey key(kSettingsKey);
    SWindowPlacement wp;
    // A stored block of another size is not applied, so wp is used only when it was filled
    // completely.
    if (key.GetBinarySize("Layout") == sizeof wp && key.GetBinary("Layout", &wp, sizeof wp) == sizeof wp)
        SetFramePlacement(this, wp);
}

QAction* CPlayListViewFrame::GetAction(int id) const
{
    for (QAction* action : m_toolBar->actions())
        if (action->data().toInt() == id)
            return action;
    return nullptr;
}

void CPlayListViewFrame::UpdateToolBar()
{
    if (!m_view)
        return;
    for (QAction* action : m_toolBar->actions()) {
        const int id = action->data().toInt();
        if (!id)
            continue;
        CCmdUI ui(id);
        // A command nobody answers leaves its button as it was.
        if (!OnCmdMsg(id, &ui))
            continue;
        action->setEnabled(ui.IsEnabled());
        const bool checkable = id == ID_PLAYLIST_ENABLE || id == ID_PLAYLIST_REPEAT || id == ID_PLAYLIST_FULL_PATH;
        // QAction ignores setChecked while it is not checkable, so this comes first. Neither call
        // emits triggered, so updating the bar runs no command.
        action->setCheckable(checkable);
        if (checkable)
            action->setChecked(ui.GetCheck() != 0);
    }
}

void CPlayListViewFrame::OnUpdateFrameTitle()
{
    if (CPlayListDocTemplate* tpl = GetPlayListDocTemplate(); tpl && tpl->GetFrame() == this)
        setWindowTitle(QString::fromStdString(tpl->GetTitle()));
}

void CPlayListViewFrame::Detach()
{
    // With the view pointer null, OnCmdMsg refuses every command and UpdateToolBar returns at
    // once, even if a button is still pressed.
    m_updateTimer->stop();
    m_view = nullptr;
}

bool CPlayListViewFrame::OnCmdMsg(int id, CCmdUI* ui)
{
    if (!m_view)
        return false;
    if (m_view->OnCmdMsg(id, ui))
        return true;
    CPlayListDocTemplate* tpl = GetPlayListDocTemplate();
    switch (id) {
    case kCmdFileSave:
    case kCmdFileSaveAs:
        // A non-null ui only asks for the state; the command itself runs when ui is null.
        if (ui)
            ui->Enable(true);
        else
            tpl->DoSave(id == kCmdFileSaveAs);
        return true;
    case kCmdFileClose:
        if (ui)
            ui->Enable(true);
        else
            tpl->CloseDocument(true);
        return true;
    default:
        return false;
    }
}

void CPlayListViewFrame::closeEvent(QCloseEvent* event)
{
    CPlayListDocTemplate* tpl = GetPlayListDocTemplate();
    // Once the template has let go of this frame there is nothing left to ask about, and the
    // window may close.
    if (tpl->GetFrame() != this) {
        event->accept();
        return;
    }
    // The template takes the window down (later) once the list is saved or given up.
    event->ignore();
    tpl->CloseDocument(true);
}
