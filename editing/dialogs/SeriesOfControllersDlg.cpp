/*
 * Collects the settings for a series of controller events: the kind, its number, the channel, the
 * time range and the begin and end values. The kind drives the rest: OnCommand stores the clicked
 * one in the options, and FillNumbers then rebuilds the number list from the instrument's names
 * and resets the value range. The number combo is not bound to a property, so OnOK reads it by
 * hand, as a name or as a number. Kind, begin and end change in the caller's options while the
 * dialog is still open.
 */
#include "editing/dialogs/SeriesOfControllersDlg.h"

#include "editing/Selection.h"
#include "editing/SeriesOfControllersOptions.h"
#include "editing/SongDocument.h"
#include "editing/dialogs/BuddyLabel.h"
#include "instruments/Instrument.h"
#include "instruments/InstrumentArray.h"
#include "instruments/InstrumentMap.h"
#include "instruments/NameList.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "ui/ActiveSong.h"
#include "props/PropInt.h"
#include "props/PropRPN.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

namespace {

// The instrument whose names the list shows: that of the first selected track, else of the
// document's current track, else the default one.
CInstrument* InstrumentFor(CSelection* selection)
{
    CSeq* song = selection ? selection->GetSong() : nullptr;
    if (!song)
        return GetDefaultInstrument();
    const CDict<int, CTrack*>& tracks = song->GetTracks();
    CTrack* chosen = nullptr;
    // With a selection, only its tracks are considered and the first in dictionary order wins; the
    // current track is asked for only when nothing is selected.
    if (selection->HasAnySelection()) {
        for (int i = 0; i < tracks.GetCount() && !chosen; ++i)
            if (selection->IsTrackSelected(tracks.GetKeyAt(i), false))
                chosen = tracks.GetValueAt(i);
    } else if (ISongDocument* document = ISongDocument::FromSong(song)) {
        chosen = song->GetTrack(document->GetCurrentTrack());
    }
    // A track without a channel of its own, below 0, is looked up as channel 0.
    CInstrument* instrument = chosen ? GetAssignedInstrument(chosen->GetPort(), std::max(chosen->GetChannel(), 0)) : nullptr;
    return instrument ? instrument : GetDefaultInstrument();
}

} // namespace

CSeriesOfControllersDlg::CSeriesOfControllersDlg(SeriesOfControllersOptions& options, CSelection* selection,
                                                 QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_options(options), m_selection(selection)
{
    setWindowTitle(tr("Insert Series of Controllers"));
    AddRadio(kWheelId, tr("Pitch &Wheel"), CRect(10, 10, 120, 30), true);
    AddRadio(kControllerId, tr("&Controller"), CRect(10, 32, 120, 52), false);
    AddRadio(kRpnId, tr("&RPN"), CRect(10, 54, 120, 74), false);
    AddRadio(kNrpnId, tr("&NRPN"), CRect(10, 76, 120, 96), false);
    AddBuddyLabel(this, tr("N&umber:"), CRect(130, 12, 220, 30), AddCombo(kNumberId, CRect(224, 10, 424, 32), true));
    AddBuddyLabel(this, tr("&MIDI Channel:"), CRect(130, 42, 220, 60), AddEdit(kChannelId, CRect(224, 40, 284, 60)));
    AddBuddyLabel(this, tr("&From:"), CRect(10, 112, 60, 130), AddEdit(kFromId, CRect(64, 110, 184, 130)));
    AddBuddyLabel(this, tr("&Thru:"), CRect(10, 140, 60, 158), AddEdit(kThruId, CRect(64, 138, 184, 158)));
    AddBuddyLabel(this, tr("&Begin:"), CRect(200, 112, 250, 130), AddEdit(kBeginId, CRect(254, 110, 334, 130)));
    AddBuddyLabel(this, tr("&End:"), CRect(200, 140, 250, 158), AddEdit(kEndId, CRect(254, 138, 334, 158)));
    AddButton(IDOK, tr("OK"), CRect(440, 10, 515, 33), true);
    AddButton(IDCANCEL, tr("Cancel"), CRect(440, 39, 515, 62));
    AddButton(ID_HELP, tr("Help"), CRect(440, 68, 515, 91));
    SetClientSize(525, 170);
    BindProperty(kFromId, &options.from);
    BindProperty(kThruId, &options.thru);
    BindProperty(kChannelId, &options.channel);
    BindProperty(kBeginId, &options.begin);
    BindProperty(kEndId, &options.end);
    BindProperty(kWheelId, &options.kind);
}

QComboBox* CSeriesOfControllersDlg::NumberCombo() const
{
    return dynamic_cast<QComboBox*>(GetDlgItem(const_cast<CSeriesOfControllersDlg*>(this), kNumberId));
}

// Null means there is no name list, either for want of an instrument or because the wheel has no
// numbers; callers then work with plain numbers.
CNameList* CSeriesOfControllersDlg::Names(int kind) const
{
    if (!m_instrument)
        return nullptr;
    switch (kind) {
    case seriesController: return m_instrument->GetControllerNames();
    case seriesRpn: return m_instrument->GetRpnNames();
    case seriesNrpn: return m_instrument->GetNrpnNames();
    default: return nullptr;
    }
}

int CSeriesOfControllersDlg::CheckedKind() const
{
    // The position in this array is the kind's value, so the order must match ESeriesKind. If no
    // radio is checked, the stored kind stands.
    const int ids[] = {kWheelId, kControllerId, kRpnId, kNrpnId};
    for (int kind = 0; kind < 4; ++kind) {
        auto* radio = dynamic_cast<QAbstractButton*>(GetDlgItem(const_cast<CSeriesOfControllersDlg*>(this), ids[kind]));
        if (radio && radio->isChecked())
            return kind;
    }
    return m_options.kind.GetValue();
}

bool CSeriesOfControllersDlg::OnInitDialog()
{
    // The instrument must be known before FillNumbers asks for its names, and FillNumbers needs
    // the controls that the base class has set up by then.
    m_instrument = InstrumentFor(m_selection);
    const bool result = CGenDialog::OnInitDialog();
    FillNumbers();
    return result;
}

void CSeriesOfControllersDlg::FillNumbers()
{
    QComboBox* combo = NumberCombo();
    if (!combo)
        return;
    // The kind comes from the options, not from the radios, so it must be stored there before this
    // call.
    const int kind = m_options.kind.GetValue();
    combo->clear();
    combo->setEnabled(kind != seriesWheel);
    if (kind == seriesWheel) {
        combo->setEditText(QString());
    } else {
        int selected = -1;
        if (CNameList* names = Names(kind)) {
            int pos = -1, n = 0;
            const char* text = nullptr;
            while (names->NextItem(pos, n, text)) {
                // The number travels with the item because its row need not equal it; the match
                // below is made on the number.
                combo->addItem(QString::fromUtf8(text), n);
                if (n == m_options.number.m_value)
                    selected = combo->count() - 1;
            }
        }
        // A number without a name in the list is shown as digits, which OnOK can read back.
        if (selected >= 0)
            combo->setCurrentIndex(selected);
        else
            combo->setEditText(QString::number(m_options.number.m_value));
    }
    // The values start over in the kind's range.
    int32_t min = 0, max = 0;
    SeriesOfControllersOptions::ValueRange(kind, min, max);
    // Each property is assigned in place, so the pointer bound in the constructor stays good. The
    // edit is then set to 0 by hand to agree with it, which also drops what the user had typed for
    // the previous kind.
    for (auto [prop, id] : {std::pair{&m_options.begin, int(kBeginId)}, std::pair{&m_options.end, int(kEndId)}}) {
        *prop = CPropInt(0, min, max);
        if (auto* edit = dynamic_cast<QLineEdit*>(GetDlgItem(this, id)))
            edit->setText(QStringLiteral("0"));
    }
}

bool CSeriesOfControllersDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    if ((id == kWheelId || id == kControllerId || id == kRpnId || id == kNrpnId) && code == BN_CLICKED) {
        // Storing the kind first lets FillNumbers work from the new choice.
        m_options.kind.SetValue(static_cast<ESeriesKind>(CheckedKind()));
        FillNumbers();
        return true;
    }
    return CGenDialog::OnCommand(id, code, ctrl);
}

void CSeriesOfControllersDlg::OnOK()
{
    const int kind = CheckedKind();
    if (kind != seriesWheel) {
        QComboBox* combo = NumberCombo();
        const std::string text = combo ? combo->currentText().trimmed().toStdString() : std::string();
        CNameList* names = Names(kind);
        int n = 0;
        // Names are tried before numbers, so a list entry made of digits wins over the number it
        // spells. If "7" is no controller name, it parses within 0 to 127 and gives 7.
        if (!names || !names->FindItem(text, n)) {
            // Not a name: a number, in the kind's own notation; what cannot be read is 0.
            if (kind == seriesController) {
                CPropInt number(0, 0, 127);
                n = number.Parse(text.c_str(), GetActiveSong()) ? number.m_value : 0;
            } else {
                CPropRPN number(0, 0);
                n = number.Parse(text.c_str(), GetActiveSong()) ? number.m_value : 0;
            }
        }
        // The list's entries are its numbers: one past them is not a number of the kind.
        const int count = names ? names->GetCount() : (kind == seriesController ? 128 : 16384);
        if (n < 0 || n >= count) {
            MessageBeep();
            // The dialog stays open and the stored number is unchanged, so the user can correct
            // the entry.
            return;
        }
        m_options.number.m_value = n;
    }
    // The base class comes last, so a refused number never closes the dialog. For the wheel the
    // stored number is left as it was.
    CGenDialog::OnOK();
}
