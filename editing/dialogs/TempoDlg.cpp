/*
 * Lets the user type or tap a tempo and applies it to a song. RunTempoDialog fills the dialog's
 * public properties from the song, runs it, and edits the tempo map only after OK. Inside the
 * dialog, UpdateData moves values between controls and properties, and DoDataExchange uses each
 * transfer to enable or disable the time field. Taps take their time from Now, whose clock is
 * shared by all instances.
 */
#include "editing/dialogs/TempoDlg.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "editing/dialogs/BuddyLabel.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"
#include "ui/ActiveSong.h"

#include <QLineEdit>
#include "settings/RegKey.h"
#include "song/Seq.h"

namespace {

// A steady clock does not jump when the system time is set. The cast keeps the low 32 bits, so the
// count wraps about every 49.7 days.
uint32_t SteadyMilliseconds()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

CTempoDlg::Clock g_clock = nullptr;

} // namespace

void CTempoDlg::SetClock(Clock clock)
{
    g_clock = clock;
}

uint32_t CTempoDlg::Now()
{
    return g_clock ? g_clock() : SteadyMilliseconds();
}

CTempoDlg::CTempoDlg(QWidget* parent) : CGenDialog(kTemplateId, parent)
{
    setWindowTitle(tr("Tempo"));
    AddBuddyLabel(this, tr("Te&mpo:"), CRect(10, 12, 110, 30), AddEdit(kTempoId, CRect(114, 10, 194, 30)));
    AddButton(kTapId, tr("Click here to tap tempo"), CRect(10, 38, 194, 62));
    AddRadio(kChangeId, tr("&Change the Most Recent Tempo"), CRect(10, 70, 260, 90), true);
    AddRadio(kInsertId, tr("&Insert a New Tempo"), CRect(10, 92, 260, 112), false);
    AddBuddyLabel(this, tr("Starting at &Time:"), CRect(28, 122, 134, 140), AddEdit(kTimeId, CRect(138, 120, 260, 140)));
    AddCheckBox(kStretchAudioId, tr("Stretch &Audio"), CRect(10, 148, 184, 168));
    AddButton(IDOK, tr("OK"), CRect(276, 10, 351, 33), true);
    AddButton(IDCANCEL, tr("Cancel"), CRect(276, 39, 351, 62));
    AddButton(ID_HELP, tr("Help"), CRect(276, 68, 351, 91));
    // The height of 152 leaves room for the time field, which ends at 140, but not for the stretch
    // box, which runs to 168 and is hidden in OnInitDialog.
    SetClientSize(361, 152);
    BindProperty(kTempoId, &m_tempo);
    BindProperty(kChangeId, &m_type);
    BindProperty(kTimeId, &m_time);
    BindProperty(kStretchAudioId, &m_stretchAudio);
}

bool CTempoDlg::OnInitDialog()
{
    const bool result = CGenDialog::OnInitDialog();
    // Audio does not follow tempo edits, so the choice is not offered.
    if (QWidget* stretch = GetDlgItem(this, kStretchAudioId))
        stretch->hide();
    return result;
}

void CTempoDlg::DoDataExchange(CDataExchange* pDX)
{
    // The base call comes first because, when reading the controls, it updates m_type, which the
    // test below relies on.
    CGenDialog::DoDataExchange(pDX);
    // A change keeps the time of the change it modifies; only an insert has a time of its own.
    if (QWidget* time = GetDlgItem(this, kTimeId))
        time->setEnabled(m_type.GetValue() == typeInsert);
}

bool CTempoDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    if (code == BN_CLICKED && (id == kChangeId || id == kInsertId)) {
        // Reading the controls goes through DoDataExchange, so this also switches the time field
        // at once.
        UpdateData(true);
        return true;
    }
    if (code == BN_CLICKED && id == kTapId) {
        OnTap();
        return true;
    }
    return CGenDialog::OnCommand(id, code, ctrl);
}

void CTempoDlg::OnTap()
{
    int tempo = 0;
    if (m_taps.Tap(Now(), tempo)) {
        // The other fields are read first because UpdateData(false) writes every bound property
        // back; without this, a time just typed would be lost.
        UpdateData(true);
        m_tempo.m_value = tempo;
        UpdateData(false);
    }
    // Beeps on every tap, including those that do not yet give a tempo.
    MessageBeep();
}

bool RunTempoDialog(CSeq* song, bool insert, QWidget* parent)
{
    CTempoMap* map = song ? song->GetTempoMap() : nullptr;
    if (!map)
        return false;
    const int now = song->GetNow();
    CTempoDlg dlg(parent);
    // A tempo in the map may lie outside the range the field accepts, so it is brought to the
    // nearest limit.
    dlg.m_tempo.m_value = std::clamp(map->GetEntry(map->IndexAtTick(now)).tempo, kTempoMin, kTempoMax);
    dlg.m_time.m_value = now;
    dlg.m_type.SetValue(insert ? CTempoDlg::typeInsert : CTempoDlg::typeChange);
    // The time field reads and writes times of this song, however the dialog was asked for (a
    // view's tool bar runs it without the program's command routing, which sets the active song).
    CSeq* const active = GetActiveSong();
    SetActiveSong(song);
    const int answer = dlg.DoModal();
    // Put back before the answer is looked at, so a cancel restores the active song too.
    SetActiveSong(active);
    if (answer != IDOK)
        return false;
    // A change keeps the Now time its dialog opened with.
    const int tick = dlg.m_type.GetValue() == CTempoDlg::typeInsert ? dlg.m_time.m_value : now;
    // SetTempoAt changes the map in place, so the old tempos must be copied before it runs. The
    // pointer stays null when no stretch is wanted, and otherwise frees the copy through Destroy.
    std::unique_ptr<CTempoMap, void (*)(CTempoMap*)> before(
        dlg.m_stretchAudio.m_value ? map->Clone(nullptr) : nullptr, CTempoMap::Destroy);
    const bool done = SetTempoAt(song, tick, dlg.m_tempo.m_value, dlg.m_type.GetValue() == CTempoDlg::typeInsert);
    if (done && before)
        StretchAudioForTempoEdit(song, *before, *map);
    // Reached only after OK, and written even when the tempo edit was refused.
    CRegKey(nullptr, CRegKey::modeCreate).SetDword("InsertTempoAudioStretch", dlg.m_stretchAudio.m_value ? 1 : 0);
    return done;
}
