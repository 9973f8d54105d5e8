/*
 * Builds and runs the surface's configuration dialog, keeping its boxes and edit in step with the
 * choices held by CSurfaceMapping. A user's change comes through OnCommand or the track edit's
 * signal to ApplyChange, which reads the widgets into the mapping, saves, and has TellConsoles
 * refresh the console. SetTrackSelection and SelectMainBus write the widgets first and then take
 * the same path. m_open says whether the widgets count as the current choice; m_filling marks
 * changes the code makes to them itself, which must not be applied as the user's. Closing only
 * hides the dialog, and Reopen sets it up again.
 */
#include "views/console/PeaveyMap.h"

#include "platform/ui/Wnd.h"
#include "ui/UiStrings.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"
#include "views/console/ConsoleEventObserver.h"
#include "views/console/ConsoleView.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

CPeaveyMap* g_surface = nullptr;

// A static inside the function is built on first use, so a source can be set before this file's
// own globals are initialised.
CPeaveyMap::BindingSource& BindingSourceRef()
{
    static CPeaveyMap::BindingSource source;
    return source;
}

// Pixels of the layout: the grid's columns and rows.
constexpr int kColumnX[4] = {130, 300, 470, 640};
constexpr int kComboWidth = 160;
constexpr int kRowY[4] = {88, 118, 148, 178};
constexpr int kTipControl = 33253, kTipOperation = 33254, kTipTracks = 33256, kTipMainBus = 33264,
              kTipCollapse = 33255, kTipRotary = 61467, kTipJog = 61478, kTipPort = 61470;
constexpr int kStrCollapse = 17376, kStrExpand = 17377;

} // namespace

CPeaveyMap* CPeaveyMap::GetSurface()
{
    return g_surface;
}

void CPeaveyMap::InstallSurface(CPeaveyMap* map)
{
    // Keeps the bare pointer and takes no ownership; the destructor withdraws a map that is still
    // installed. The observer gets the surface's channel along with it, or -1 when there is none.
    g_surface = map;
    CConsoleEventObserver::Get().SetSurfaceChannel(map ? kSurfaceChannel : -1);
}

void CPeaveyMap::SetBindingSource(BindingSource source)
{
    // A dialog asks the source once, at its first initialisation, so the source has to be set
    // before the dialog first opens.
    BindingSourceRef() = std::move(source);
}

CPeaveyMap::CPeaveyMap(QWidget* parent)
    : CGenDialog(kTemplateId, parent), CSurfaceMapping(HostTransport().GetAuxBusCount())
{
    setWindowTitle(QStringLiteral("Consolina Configuration"));
    setModal(false);
    BuildControls();
    BindProperty(kTrackEditId, &m_trackRange);
    std::vector<std::string> buses;
    // A dialog of the program, not of a song: the host's transport.
    const IPlayTransport& transport = HostTransport();
    for (int bus = 0; bus < transport.GetMainBusCount(); ++bus)
        buses.push_back(transport.GetMainBusDescription(bus));
    SetMainBuses(buses);
    RefreshPorts(false);
    LoadSettings();
    if (IViewHost* host = IViewHost::GetInstalled())
        SetBounceWindow(host->GetIniInt("BounceWindow", kDefaultBounceWindow, "Consolina"));
}

CPeaveyMap::~CPeaveyMap()
{
    // Another map may have been installed since, and its pointer must survive the end of this one.
    if (g_surface == this)
        InstallSurface(nullptr);
}

void CPeaveyMap::BuildControls()
{
    AddStatic(-1, QStringLiteral("&Tracks:"), CRect(10, 12, 60, 32));
    m_trackEdit = AddEdit(kTrackEditId, CRect(62, 10, 142, 32));
    m_mainLabel = AddStatic(kMainLabelId, QStringLiteral("M&ain:"), CRect(152, 12, 192, 32));
    m_combos[entryMains] = AddCombo(kMainBusId, CRect(194, 9, 354, 33), false);
    m_collapse = AddButton(kCollapseId, LoadUiString(kStrCollapse), CRect(364, 8, 444, 34));
    m_smallClose = AddButton(kSmallCloseId, QStringLiteral("Cl&ose"), CRect(452, 8, 532, 34));
    AddStatic(-1, QStringLiteral("(MIDI input on channel 16 must be enabled)"), CRect(10, 40, 400, 58));
    const char* headings[4] = {"MIDI Tracks", "Audio Tracks", "Main", "Button bindings"};
    for (int c = 0; c < 4; ++c)
        AddStatic(-1, QString::fromLatin1(headings[c]), CRect(kColumnX[c], 64, kColumnX[c] + kComboWidth, 82));
    const char* rows[4] = {"Upper rotaries:", "Lower rotaries:", "Buttons:", "Faders:"};
    for (int r = 0; r < 4; ++r) {
        AddStatic(-1, QString::fromLatin1(rows[r]), CRect(10, kRowY[r] + 2, 126, kRowY[r] + 22));
        for (int c = 0; c < 4; ++c) {
            // Columns 0 to 2 hold four entries each, so the faders of the audio column (c = 1, r =
            // 3) are entry 7. The last column holds the first four button bindings; the fifth gets
            // its own box beside the port.
            const int entry = c < 3 ? c * 4 + r : entryBinding1 + r;
            const CRect at(kColumnX[c], kRowY[r], kColumnX[c] + kComboWidth, kRowY[r] + 24);
            m_combos[size_t(entry)] = AddCombo(kEntries[size_t(entry)].comboId, at, false);
        }
    }
    AddStatic(-1, QStringLiteral("&Rotary resolution:"), CRect(10, 212, 126, 232));
    m_combos[entryRotary] = AddCombo(kEntries[entryRotary].comboId, CRect(130, 210, 290, 234), false);
    AddStatic(-1, QStringLiteral("&Jog resolution:"), CRect(300, 212, 396, 232));
    m_combos[entryJog] = AddCombo(kEntries[entryJog].comboId, CRect(400, 210, 630, 234), false);
    AddStatic(-1, QStringLiteral("&MIDI Output port:"), CRect(10, 242, 126, 262));
    m_combos[entryPort] = AddCombo(kEntries[entryPort].comboId, CRect(130, 240, 630, 264), false);
    m_combos[entryBinding5] = AddCombo(kEntries[entryBinding5].comboId, CRect(640, 240, 800, 264), false);
    AddButton(kCloseId, QStringLiteral("Cl&ose"), CRect(820, 8, 900, 34));
    AddButton(kHelpId, QStringLiteral("&Help"), CRect(820, 40, 900, 66));
    m_dataLabel = AddStatic(-1, QStringLiteral("Data sent from and to the Consolina:"), CRect(10, 290, 400, 308));
    QLineEdit* data = AddEdit(kDataId, CRect(10, 312, 900, 396));
    data->setReadOnly(true);
    // The edits in cyan on black, as the console's value display.
    for (QLineEdit* edit : {m_trackEdit, data})
        edit->setStyleSheet(QStringLiteral("QLineEdit { color: #00FFFF; background: black; }"));
    // textEdited fires for the user's typing and not for setText; the test of m_open keeps edits
    // out until the set-up is complete.
    connect(m_trackEdit, &QLineEdit::textEdited, this, [this] {
        if (m_open && !m_filling)
            ApplyChange(-1);
    });
    SetClientSize(910, 406);
}

void CPeaveyMap::closeEvent(QCloseEvent* e)
{
    OnClose();
    e->accept();
}

bool CPeaveyMap::OnInitDialog()
{
    CGenDialog::OnInitDialog();
    if (!m_initialisedOnce) {
        m_initialisedOnce = true;
        // An empty std::function throws when called, so without a source the list of operations is
        // simply empty.
        SetBindingTargets(BindingSourceRef() ? BindingSourceRef()() : std::vector<SBindingEntry>{});
        SetDefaults();
        // The settings are read again after SetDefaults, so that saved choices win over the
        // defaults.
        LoadSettings();
    }
    Reopen();
    if (!m_tipsMade) {
        m_tipsMade = true;
        AddTips();
    }
    return true;
}

void CPeaveyMap::Reopen()
{
    LoadSettings();
    RefreshPorts(false);
    ShowPositions();
    m_filling = true;
    std::string text;
    m_trackRange.Format(text, nullptr);
    m_trackEdit->setText(QString::fromStdString(text));
    m_filling = false;
    // ToggleReduced flips m_reduced and lays the dialog out for the new state. Flipping it
    // beforehand keeps the state and only applies its layout: a reduced dialog goes to false here
    // and back to true there.
    m_reduced = !m_reduced;
    ToggleReduced();
    // Set last, so that nothing done during the set-up counts as a user's change.
    m_open = true;
}

void CPeaveyMap::ShowConfiguration(bool consoleMissing)
{
    // A dialog closed before is set up again from the settings, as when it first opened.
    if (!IsInitialized())
        EnsureInitialized();
    else if (!m_open)
        Reopen();
    // Has to follow the initialisation, because SetConsoleMissing does nothing before it.
    SetConsoleMissing(consoleMissing);
    show();
    raise();
}

void CPeaveyMap::OnCancel()
{
    OnClose();
}

void CPeaveyMap::OnOK()
{
    // Enter in the track edit takes the number; it does not close the dialog.
    ApplyChange(-1);
}

void CPeaveyMap::AddTips()
{
    COurToolTipCtrl* tips = &m_tips;
    tips->Create(this);
    for (int entry = entryMidiUpper; entry <= entryMainFader; ++entry)
        tips->AddToolRes(m_combos[size_t(entry)], kTipControl);
    for (int entry = entryBinding1; entry <= entryBinding5; ++entry)
        tips->AddToolRes(m_combos[size_t(entry)], kTipOperation);
    tips->AddToolRes(m_trackEdit, kTipTracks);
    tips->AddToolRes(m_combos[entryMains], kTipMainBus);
    tips->AddToolRes(m_collapse, kTipCollapse);
    tips->AddToolRes(m_combos[entryRotary], kTipRotary);
    tips->AddToolRes(m_combos[entryJog], kTipJog);
    tips->AddToolRes(m_combos[entryPort], kTipPort);
}

void CPeaveyMap::RefreshPorts(bool reselect)
{
    std::vector<std::string> names;
    const IPlayTransport& transport = HostTransport();
    for (int port = 0; port < transport.GetMidiOutPortCount(); ++port)
        names.push_back(transport.GetPortName(port));
    SetPortNames(names);
    // Refilling clears every box and loses its choice, so a caller passing false for reselect has
    // to call ShowPositions itself, as Reopen does. Before the initialisation only the mapping
    // gets the names.
    if (IsInitialized())
        FillCombos();
    if (reselect)
        ShowPositions();
}

void CPeaveyMap::FillCombos()
{
    m_filling = true;
    for (int entry = 0; entry < kEntryCount; ++entry) {
        QComboBox* combo = m_combos[size_t(entry)];
        combo->clear();
        for (const SSurfaceChoice& choice : GetList(entry))
            combo->addItem(QString::fromStdString(ChoiceText(choice)));
    }
    m_filling = false;
}

void CPeaveyMap::ShowPositions()
{
    m_filling = true;
    for (int entry = 0; entry < kEntryCount; ++entry) {
        // A position outside the list shows no choice.
        const int position = GetPosition(entry);
        m_combos[size_t(entry)]->setCurrentIndex(position < m_combos[size_t(entry)]->count() ? position : -1);
    }
    m_filling = false;
}

void CPeaveyMap::ReadPositions()
{
    // A box showing no choice keeps its position (one outside the list): -1 would be saved as the
    // mark of a missing value.
    for (int entry = 0; entry < kEntryCount; ++entry)
        if (const int shown = m_combos[size_t(entry)]->currentIndex(); shown >= 0)
            SetPosition(entry, shown);
}

int CPeaveyMap::GetTrackSelection()
{
    if (!m_open)
        return GetStoredTrackSelection();
    bool ok = false;
    // Only the part before the dash counts: "9 - 16" gives 9, and so does a bare "9". Text that is
    // no number is handed on as 0.
    const int typed = m_trackEdit->text().section(QLatin1Char('-'), 0, 0).trimmed().toInt(&ok);
    StoreTrackSelection(ok ? typed : 0);
    return GetStoredTrackSelection();
}

void CPeaveyMap::ApplyChange(int row)
{
    // With the dialog closed its widgets may be out of date, so the mapping is saved as it stands.
    if (m_open) {
        ReadPositions();
        // The entries returned have to give way to the choice just made in this row, and their
        // boxes go to index 0. Row -1 stands for a change outside the column rows, such as a
        // binding or the track edit.
        const std::vector<int> changed = ExcludeRow(row);
        m_filling = true;
        for (int entry : changed)
            m_combos[size_t(entry)]->setCurrentIndex(0);
        m_filling = false;
        // Brings the mapping in line with the boxes just reset, before it is saved.
        ReadPositions();
        bool ok = false;
        const int typed = m_trackEdit->text().section(QLatin1Char('-'), 0, 0).trimmed().toInt(&ok);
        // Text that does not start with a usable number is replaced by the first bank's text; an
        // emptied edit counts as such.
        if (!ok || typed < kFirstTrackMin || typed > kFirstTrackMax) {
            m_filling = true;
            m_trackEdit->setText(QStringLiteral("1 - 8"));
            m_filling = false;
        }
        StoreTrackSelection(ok ? typed : 0);
    }
    SaveSettings(true);
    TellConsoles();
}

void CPeaveyMap::TellConsoles()
{
    IViewHost* host = IViewHost::GetInstalled();
    CConsoleView* console = host ? CConsoleView::FromDocument(host->GetActiveDocument()) : nullptr;
    // Without a host, or a console view for the active document, there is nothing to refresh; the
    // choices are saved by then and wait in the mapping.
    if (console) {
        CConsoleView::ShowSurfaceBank(GetStoredTrackSelection(), GetMainBus());
        CConsoleEventObserver::Get().ResetDispatch();
        CConsoleEventObserver::Get().Refresh();
    }
}

void CPeaveyMap::SetTrackSelection(int firstTrack)
{
    StoreTrackSelection(firstTrack);
    // The edit has to show the new bank before ApplyChange runs, which reads it back while the
    // dialog is open and would otherwise store the old track again.
    if (m_open) {
        std::string text;
        m_trackRange.Format(text, nullptr);
        m_filling = true;
        m_trackEdit->setText(QString::fromStdString(text));
        m_filling = false;
    }
    ApplyChange(-1);
}

int CPeaveyMap::SelectMainBus(int bus)
{
    if (bus < 1 || bus > GetMainBusCount())
        return GetMainBusCount();
    // Buses count from 1 and the box's entries from 0, so bus 2 is position 1. The box is moved as
    // well, since ApplyChange would read its old index back into the mapping.
    SetPosition(entryMains, bus - 1);
    if (m_open) {
        m_filling = true;
        m_combos[entryMains]->setCurrentIndex(bus - 1);
        m_filling = false;
    }
    ApplyChange(-1);
    return bus;
}

void CPeaveyMap::ToggleReduced()
{
    SaveSettings(false);
    const bool oneBus = GetMainBusCount() == 1;
    // The width taken by the main bus label and box, by which the two buttons move when these are
    // hidden. With the label starting at 152 and the box ending near 354 it is about 200 pixels. A
    // negative m_shift means not measured.
    auto measure = [this] { m_shift = m_combos[entryMains]->geometry().right() - m_mainLabel->geometry().left() + 2; };
    auto moveButtons = [this](int dx) {
        for (QWidget* w : {static_cast<QWidget*>(m_collapse), static_cast<QWidget*>(m_smallClose)})
            w->move(w->x() + dx, w->y());
    };
    QRect target;
    // m_reduced still holds the old state here, so true means that the dialog is being expanded.
    // With a single main bus there is nothing to choose, so the collapsed form drops the label and
    // box and closes the gap.
    if (m_reduced) {
        if (oneBus) {
            m_mainLabel->show();
            m_combos[entryMains]->show();
            if (m_shift < 0)
                measure();
            else
                moveButtons(m_shift);
        }
        m_collapse->setText(LoadUiString(kStrCollapse));
        m_smallClose->hide();
        const QWidget* help = GetDlgItem(this, kHelpId);
        // The data display with its label stays below the expanded size.
        target = QRect(QPoint(0, 0), QPoint(help->geometry().right(), m_dataLabel->geometry().top() - 10));
    } else {
        if (oneBus) {
            if (m_shift < 0)
                measure();
            m_mainLabel->hide();
            m_combos[entryMains]->hide();
            moveButtons(-m_shift);
        }
        // The collapsed window ends just below the small Close button, which cuts off the rows
        // beneath without hiding their controls.
        target = QRect(QPoint(0, 0), m_smallClose->geometry().bottomRight());
        m_collapse->setText(LoadUiString(kStrExpand));
        m_smallClose->show();
    }
    setFixedSize(target.right() + 10, target.bottom() + 10);
    // A -1 in either coordinate stands for no kept position, and the window then stays where it
    // is.
    if (m_lastX != -1 && m_lastY != -1)
        move(m_lastX, m_lastY);
    m_reduced = !m_reduced;
}

void CPeaveyMap::OnClose()
{
    // Only an open dialog updates the kept position; closing it a second time leaves the position
    // alone.
    if (m_open) {
        m_lastX = x();
        m_lastY = y();
    }
    SaveSettings(true);
    m_open = false;
    m_shift = -1;
    hide();
}

void CPeaveyMap::SetConsoleMissing(bool missing)
{
    if (!IsInitialized())
        return;
    setWindowTitle(missing ? QStringLiteral("Consolina !!Requires Console View!!") : QStringLiteral("Consolina Configuration"));
    m_trackEdit->setEnabled(!missing);
    m_combos[entryMains]->setEnabled(!missing);
}

bool CPeaveyMap::OnCommand(int id, int code, QWidget* ctrl)
{
    if (code == BN_CLICKED && id == kCollapseId) {
        ToggleReduced();
        return true;
    }
    if (code == BN_CLICKED && (id == kCloseId || id == kSmallCloseId)) {
        OnClose();
        return true;
    }
    if (code == CBN_SELCHANGE && !m_filling && m_open)
        for (int entry = 0; entry < kEntryCount; ++entry)
            if (kEntries[size_t(entry)].comboId == id) {
                // The column entries were numbered column * 4 + row, so the remainder gives the
                // row back: entry 7 is row 3. Entries from the first binding on have no such row
                // and pass -1.
                ApplyChange(entry < entryBinding1 ? entry % 4 : -1);
                return true;
            }
    return CGenDialog::OnCommand(id, code, ctrl);
}
