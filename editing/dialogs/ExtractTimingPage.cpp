/*
 * Builds the Extract Timing page over the program-wide CExtractTimingProps and runs it in a sheet.
 * Most controls are bound to a property and exchanged by the base class; the pulse duration combo
 * is moved by hand in DoDataExchange. UpdateEnabled derives which controls are usable from the
 * buttons' current state, so it runs after the base class has handled initialisation or a click.
 */
#include "editing/dialogs/ExtractTimingPage.h"

#include "editing/CmdAudExtractTiming.h"
#include "editing/CmdAudRemSilence.h"
#include "editing/QuantizeOptions.h"
#include "editing/dialogs/BuddyLabel.h"
#include "editing/dialogs/CommandSheets.h"
#include "platform/ui/Window.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

bool Checked(QWidget* page, int id)
{
    // A missing control, or one that is not a button, counts as unchecked.
    auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(page, id));
    return button && button->isChecked();
}

void Enable(QWidget* page, int id, bool on)
{
    if (QWidget* w = GetDlgItem(page, id))
        w->setEnabled(on);
}

} // namespace

CExtractTimingPropPage::CExtractTimingPropPage() : CGenPropertyPage(kTemplateId, QStringLiteral("Extract Timing"))
{
    CExtractTimingProps& p = GetExtractTimingProps();
    // A level above 0 is a percentage of full scale: from here on it is dB at most 0.
    p.triggerLevel.m_value = RemoveSilenceLevelToDb(p.triggerLevel.m_value);
    // Set after the conversion, because a percentage lies above the upper limit of 0.
    p.triggerLevel.SetRange(-96, 0);

    QWidget* trigger = AddEdit(kTriggerId, CRect(150, 7, 210, 29));
    AddBuddyLabel(this, QStringLiteral("&Trigger Level (dB):"), CRect(7, 10, 145, 26), trigger);
    AddProperty(kTriggerId, &p.triggerLevel);
    QWidget* length = AddEdit(kMinLengthId, CRect(150, 35, 210, 57));
    AddBuddyLabel(this, QStringLiteral("&Minimum Length (ms):"), CRect(7, 38, 145, 54), length);
    AddProperty(kMinLengthId, &p.minLength);
    AddCheckBox(kSteadyId, QStringLiteral("&Find A Steady Rhythm"), CRect(7, 63, 300, 83));
    AddProperty(kSteadyId, &p.steadyRhythm);

    // Presets hold the settings in their order, so Insert Tempo Changes is bound after the pitch.
    AddCheckBox(kInsertTempoId, QStringLiteral("&Insert Tempo Changes"), CRect(7, 93, 300, 113));
    AddStatic(kDurationLabelId, QStringLiteral("&Expected Pulse Duration"), CRect(25, 119, 180, 135));
    // The items are added in the order of the standard durations table, so the combo's index is
    // also the index into that table. Sorting the list would break the stored setting.
    if (QComboBox* combo = AddCombo(kDurationId, CRect(185, 115, 330, 139), false)) {
        int count = 0;
        const SStandardDuration* durations = GetStandardDurations(&count);
        for (int i = 0; i < count; ++i)
            combo->addItem(QString::fromUtf8(durations[i].name));
    }
    AddProperty(-1, &p.pulseDuration); // the combo's index, kept by DoDataExchange

    AddCheckBox(kConvertId, QStringLiteral("&Convert Each Pulse To MIDI Note"), CRect(7, 149, 240, 169));
    AddProperty(kConvertId, &p.convertToNotes);
    AddEdit(kPitchId, CRect(245, 147, 305, 169));
    AddProperty(kPitchId, &p.notePitch);
    AddProperty(kInsertTempoId, &p.insertTempo);
    AddStatic(kVelocitiesGroupId, QStringLiteral("Note Velocities"), CRect(25, 177, 200, 193));
    AddRadio(kVaryId, QStringLiteral("&Vary With Pulse Level"), CRect(25, 197, 240, 217), true);
    AddRadio(kSameId, QStringLiteral("&Set All To Same Value"), CRect(25, 221, 240, 241), false);
    // The property is bound through the first radio of the pair and stands for the choice between
    // the two.
    AddProperty(kVaryId, &p.velocityMode);
    AddEdit(kVelocityId, CRect(245, 219, 305, 241));
    AddProperty(kVelocityId, &p.fixedVelocity);
    SetClientSize(340, 252);
}

bool CExtractTimingPropPage::OnInitDialog()
{
    CGenPropertyPage::OnInitDialog();
    UpdateEnabled();
    return true;
}

void CExtractTimingPropPage::DoDataExchange(CDataExchange* pDX)
{
    CGenPropertyPage::DoDataExchange(pDX);
    auto* combo = qobject_cast<QComboBox*>(GetDlgItem(this, kDurationId));
    if (!combo)
        return;
    CPropInt& index = GetExtractTimingProps().pulseDuration;
    if (pDX->m_bSaveAndValidate) {
        // With nothing selected Qt reports -1, and the earlier index is kept, so the property does
        // not become a negative table index.
        if (combo->currentIndex() >= 0)
            index.m_value = combo->currentIndex();
    } else {
        combo->setCurrentIndex(index.m_value);
    }
}

bool CExtractTimingPropPage::OnCommand(int id, int code, QWidget* ctrl)
{
    const bool handled = CGenPropertyPage::OnCommand(id, code, ctrl);
    // Both velocity radios are listed because choosing either one changes whether the fixed
    // velocity applies.
    if (id == kInsertTempoId || id == kConvertId || id == kVaryId || id == kSameId)
        UpdateEnabled();
    return handled;
}

void CExtractTimingPropPage::UpdateEnabled()
{
    // Tempo and note options depend on separate check boxes. The fixed velocity needs two
    // conditions: with Convert on and Vary chosen, the pitch can be edited but the velocity
    // cannot. Disabling leaves the values as they are, so they return when the option is switched
    // on again.
    const bool tempo = Checked(this, kInsertTempoId), notes = Checked(this, kConvertId);
    Enable(this, kDurationLabelId, tempo);
    Enable(this, kDurationId, tempo);
    for (int id : {kVelocitiesGroupId, kVaryId, kSameId, kPitchId})
        Enable(this, id, notes);
    Enable(this, kVelocityId, notes && Checked(this, kSameId));
}

bool RunExtractTimingSheet(CCommand& command, CSelection* selection)
{
    // Creating the page already converts and limits the shared trigger level, so that change
    // remains even when the sheet is cancelled.
    CExtractTimingPropPage page;
    return RunCommandPageSheet(command, page, selection);
}
