/*
 * Lets the user choose how processed audio is mixed back and stores the choice in the caller's
 * properties. The mode and the keep box are bound to their properties and exchanged by the base
 * page, while the return track combo is filled from the song and read back by hand in Apply. The
 * properties are held by reference, so they must outlive the page.
 */
#include "plugins/ui/MixingPropPage.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "song/Seq.h"
#include "song/Track.h"

#include <QAbstractButton>
#include <QComboBox>

namespace {
bool IsBoxChecked(QWidget* page, int id)
{
    // A missing control casts to null and reads as unchecked.
    auto* button = dynamic_cast<QAbstractButton*>(GetDlgItem(page, id));
    return button && button->isChecked();
}

bool HasClips(CSeq* song, int number)
{
    // A missing song or track counts as having no clips, so DefaultReturnTrack gives 0 without a
    // song.
    CTrack* track = song ? song->GetTrack(number) : nullptr;
    return track && track->GetStreams().GetCount() > 0;
}
}  // namespace

CMixingPropPage::CMixingPropPage(MixingTabProps& props, CSeq* song)
    : CGenPropertyPage(kTemplateId, QStringLiteral("Mixing")), m_props(props), m_song(song)
{
    AddRadio(kMonoId, QStringLiteral("Process In-Place, &Mono to Mono"), CRect(10, 10, 330, 30), true);
    AddRadio(kStereoId, QStringLiteral("Process In-Place, Creating &Stereo Output Tracks"), CRect(10, 34, 330, 54), false);
    AddRadio(kSendId, QStringLiteral("Create a Send Submi&x "), CRect(10, 58, 330, 78), false);
    AddStatic(kReturnLabelId, QStringLiteral("Return &Track:"), CRect(28, 86, 120, 106));
    m_pReturn = AddCombo(kReturnComboId, CRect(124, 84, 330, 108), false);
    AddCheckBox(kKeepId, QStringLiteral("&Keep Original Data"), CRect(10, 118, 330, 138));
    SetClientSize(340, 148);
    AddProperty(kMonoId, &m_props.mixMode);
    // No control here has the id -1; Apply copies the combo's line into this property itself.
    AddProperty(-1, &m_props.returnTrack);
    AddProperty(kKeepId, &m_props.keepOriginal);
}

int CMixingPropPage::DefaultReturnTrack(CSeq* song)
{
    // The last pair tested is 254 and 255. With clips on tracks 0 and 2 only, 0, 1 and 2 fail and
    // 3 is returned.
    for (int i = 0; i < 255; ++i)
        if (!HasClips(song, i) && !HasClips(song, i + 1))
            return i;
    return -1;
}

bool CMixingPropPage::OnInitDialog()
{
    CGenPropertyPage::OnInitDialog();
    FillReturnTracks();
    UpdateControls();
    return true;
}

bool CMixingPropPage::OnSetActive()
{
    const bool ok = CGenPropertyPage::OnSetActive();
    // Filled again at each activation to pick up changed track names. The choice survives because
    // OnKillActive stored it in the property from which the line is selected.
    FillReturnTracks();
    UpdateControls();
    return ok;
}

void CMixingPropPage::FillReturnTracks()
{
    if (!m_pReturn)
        return;
    // Clearing and refilling would otherwise send out selection changes nobody made.
    const QSignalBlocker block(m_pReturn);
    m_pReturn->clear();
    const QString blank = QString::fromUtf8(GetResString(GetResourceModule(), 16833));
    for (int i = 0; i < 256; ++i) {
        CTrack* track = m_song ? m_song->GetTrack(i) : nullptr;
        m_pReturn->addItem(QStringLiteral("%1: %2").arg(i + 1).arg(track ? QString::fromUtf8(track->GetName()) : blank));
    }
    const int chosen = m_props.returnTrack.m_value;
    // A stored track outside 0 to 255 selects no line, and Apply then leaves the property as it
    // was.
    m_pReturn->setCurrentIndex(chosen >= 0 && chosen < 256 ? chosen : -1);
}

void CMixingPropPage::UpdateControls()
{
    const bool send = IsBoxChecked(this, kSendId);
    if (QWidget* label = GetDlgItem(this, kReturnLabelId))
        label->setEnabled(send);
    if (m_pReturn)
        m_pReturn->setEnabled(send);
    if (auto* keep = dynamic_cast<QAbstractButton*>(GetDlgItem(this, kKeepId))) {
        // Processing mono in place replaces the data: there is nothing to keep.
        if (IsBoxChecked(this, kMonoId))
            keep->setChecked(false);
        keep->setEnabled(!IsBoxChecked(this, kMonoId));
    }
}

bool CMixingPropPage::OnCommand(int id, int code, QWidget* ctrl)
{
    const bool handled = CGenPropertyPage::OnCommand(id, code, ctrl);
    if (id == kMonoId || id == kStereoId || id == kSendId)
        UpdateControls();
    return handled;
}

bool CMixingPropPage::Apply()
{
    // The controls of a page never shown have not received the property values, so reading them
    // would overwrite the properties with defaults.
    if (!IsInitialized())
        return false;
    if (!UpdateData(true))
        return false;
    // Line i is track i, although its text shows i + 1.
    if (m_pReturn && m_pReturn->currentIndex() >= 0)
        m_props.returnTrack.m_value = m_pReturn->currentIndex();
    return true;
}
