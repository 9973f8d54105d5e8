/*
 * Shows the equalizer's settings on a property page and runs that page in a command sheet. The
 * controls are bound straight to the settings object from GetParametricEqProps, so the page keeps
 * no values of its own. EnableF2 derives the state of the F2 field from the radio buttons, and it
 * is called after opening, after each data exchange and after a click on a filter type.
 */
#include "editing/dialogs/ParametricEqPage.h"

#include "editing/CmdAudEq.h"
#include "editing/dialogs/BuddyLabel.h"
#include "editing/dialogs/CommandSheets.h"
#include "platform/ui/Wnd.h"
#include "song/Seq.h"
#include "ui/ActiveSong.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

CParametricEqPage::CParametricEqPage() : CGenPropertyPage(kTemplateId, QStringLiteral("Parametric EQ"))
{
    CParametricEqProps& p = GetParametricEqProps();
    QWidget* f1 = AddEdit(kF1Id, CRect(90, 8, 160, 30));
    AddBuddyLabel(this, QStringLiteral("F&1 (Hz):"), CRect(8, 11, 85, 27), f1);
    QWidget* f2 = AddEdit(kF2Id, CRect(90, 36, 160, 58));
    AddBuddyLabel(this, QStringLiteral("F&2 (Hz):"), CRect(8, 39, 85, 55), f2)->setObjectName(QString::number(kF2LabelId));
    QWidget* quality = AddEdit(kQualityId, CRect(90, 64, 160, 86));
    AddBuddyLabel(this, QStringLiteral("&Quality:"), CRect(8, 67, 85, 83), quality);
    QWidget* gain = AddEdit(kGainId, CRect(90, 92, 160, 114));
    AddBuddyLabel(this, QStringLiteral("&Gain (dB):"), CRect(8, 95, 85, 111), gain);
    QWidget* cut = AddEdit(kCutId, CRect(90, 120, 160, 142));
    AddBuddyLabel(this, QStringLiteral("&Cut (dB):"), CRect(8, 123, 85, 139), cut);
    AddRadio(kHighPassId, QStringLiteral("&High-pass"), CRect(180, 8, 340, 28), true);
    AddRadio(kLowPassId, QStringLiteral("&Low-pass"), CRect(180, 32, 340, 52), false);
    AddRadio(kBandPassId, QStringLiteral("Band-pass (&Peak)"), CRect(180, 56, 340, 76), false);
    AddRadio(kBandStopId, QStringLiteral("Band-stop (&Notch)"), CRect(180, 80, 340, 100), false);
    AddProperty(kF1Id, &p.f1);
    AddProperty(kF2Id, &p.f2);
    AddProperty(kQualityId, &p.quality);
    // The filter type is bound to the first radio only, the one that opens the group.
    AddProperty(kHighPassId, &p.type);
    AddProperty(kGainId, &p.gain);
    AddProperty(kCutId, &p.cut);
    SetClientSize(350, 150);
}

bool CParametricEqPage::OnInitDialog()
{
    // Frequencies up to half the rate of the song being edited.
    CParametricEqProps& p = GetParametricEqProps();
    if (const CSeq* song = GetActiveSong()) {
        // The limits are set before the base class opens the page. A rate of 44100 gives a top of
        // 22050, and the max with m_min keeps the range from turning inside out at very low rates.
        // Without an active song the limits stay as they were.
        p.f1.m_max = std::max(p.f1.m_min, song->GetSampleRate() / 2);
        p.f2.m_max = std::max(p.f2.m_min, song->GetSampleRate() / 2);
    }
    CGenPropertyPage::OnInitDialog();
    EnableF2();
    return true;
}

void CParametricEqPage::DoDataExchange(CDataExchange* pDX)
{
    CGenPropertyPage::DoDataExchange(pDX);
    // Loading values can change the checked radio without a click, so F2 is brought up to date
    // here too.
    EnableF2();
}

bool CParametricEqPage::OnCommand(int id, int code, QWidget* ctrl)
{
    const bool handled = CGenPropertyPage::OnCommand(id, code, ctrl);
    // The range test relies on the four filter type ids being consecutive.
    if (id >= kHighPassId && id <= kBandStopId)
        EnableF2();
    return handled;
}

void CParametricEqPage::EnableF2()
{
    auto checked = [this](int id) {
        auto* radio = qobject_cast<QRadioButton*>(GetDlgItem(this, id));
        return radio && radio->isChecked();
    };
    // High-pass and low-pass use F1 only.
    const bool f2 = !checked(kHighPassId) && !checked(kLowPassId);
    if (QWidget* edit = GetDlgItem(this, kF2Id))
        edit->setEnabled(f2);
    // The label is found by the object name given in the constructor, so both places must use
    // kF2LabelId.
    for (QWidget* label : findChildren<QWidget*>(QString::number(kF2LabelId)))
        label->setEnabled(f2);
}

bool RunParametricEqSheet(CCommand& command, CSelection* selection)
{
    CParametricEqPage page;
    return RunCommandPageSheet(command, page, selection);
}
