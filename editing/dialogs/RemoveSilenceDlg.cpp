/*
 * Builds the page for the silence gate and runs it in a command sheet. The controls are bound to
 * the settings object from GetRemoveSilenceProps, whose two levels the constructor first brings to
 * dB, so opening the page already changes the stored levels and their limits.
 */
#include "editing/dialogs/RemoveSilenceDlg.h"

#include "editing/CmdAudRemSilence.h"
#include "editing/dialogs/BuddyLabel.h"
#include "editing/dialogs/CommandSheets.h"

#include <QLineEdit>

CRemoveSilenceDlg::CRemoveSilenceDlg() : CGenPropertyPage(kTemplateId, QStringLiteral("Remove Silence"))
{
    CRemoveSilenceProps& p = GetRemoveSilenceProps();
    // Levels above 0 are percentages of full scale: from here on both are dB at most 0.
    for (CPropInt* level : {&p.openLevel, &p.closeLevel}) {
        level->m_value = RemoveSilenceLevelToDb(level->m_value);
        level->m_min = -96;
        level->m_max = 0;
    }
    struct {
        int id;
        const char* label;
        CProperty* prop;
    } edits[] = {
        {kOpenLevelId, "&Open Level (dB):", &p.openLevel},   {kCloseLevelId, "&Close Level (dB):", &p.closeLevel},
        {kAttackId, "&Attack Time (ms):", &p.attack},        {kHoldId, "&Hold Time (ms):", &p.hold},
        {kReleaseId, "&Release Time (ms):", &p.release},     {kGranularityId, "&Granularity (ms):", &p.granularity},
    };
    int y = 7;
    for (const auto& e : edits) {
        // Each row takes 28 units: six rows from 7 leave y at 175, which puts the check box at 177
        // to 197 and makes the page 205 high.
        QWidget* edit = AddEdit(e.id, CRect(130, y, 200, y + 22));
        AddBuddyLabel(this, QString::fromUtf8(e.label), CRect(7, y + 3, 125, y + 19), edit);
        AddProperty(e.id, e.prop);
        y += 28;
    }
    AddCheckBox(kSplitId, QStringLiteral("Split &Events"), CRect(7, y + 2, 200, y + 22));
    AddProperty(kSplitId, &p.splitEvents);
    SetClientSize(240, y + 30);
}

bool RunRemoveSilenceSheet(CCommand& command, CSelection* selection)
{
    CRemoveSilenceDlg page;
    return RunCommandPageSheet(command, page, selection);
}
