/*
 * Lays out the pitch detection page over one shared set of options and converts the minimum
 * duration between ticks and the text in a combo box. The constructor ties the edit fields to the
 * options from GetDetectPitchProps, and DoDataExchange handles the combo in both directions using
 * the page's timebase. RunDetectPitchSheet supplies that timebase from the selection's song and
 * passes the page to RunCommandPageSheet, so true means OK was pressed, not that the command has
 * run.
 */
#include "editing/dialogs/DetectPitchPage.h"

#include "editing/CmdAudPitchDetect.h"
#include "editing/QuantizeOptions.h"
#include "editing/Selection.h"
#include "editing/dialogs/BuddyLabel.h"
#include "editing/dialogs/CommandSheets.h"
#include "platform/ui/Window.h"
#include "song/Seq.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

// A timebase of zero or less is replaced by 120, so duration names are never converted with a zero
// or negative one.
CDetectPitchDlg::CDetectPitchDlg(int timebase)
    : CGenPropertyPage(kTemplateId, QStringLiteral("Pitch Detection")), m_timebase(timebase > 0 ? timebase : 120)
{
    CDetectPitchProps& p = GetDetectPitchProps();
    QWidget* low = AddEdit(kLowestId, CRect(130, 7, 190, 29));
    AddBuddyLabel(this, QStringLiteral("&Pitch Range:"), CRect(7, 10, 125, 26), low);
    AddProperty(kLowestId, &p.lowest);
    QWidget* high = AddEdit(kHighestId, CRect(225, 7, 285, 29));
    AddBuddyLabel(this, QStringLiteral("t&o"), CRect(197, 10, 220, 26), high);
    AddProperty(kHighestId, &p.highest);
    struct {
        int id;
        const char* label;
        CProperty* prop;
    } edits[] = {{kThresholdId, "T&hreshold (%):", &p.threshold},
                 {kBendRangeId, "Bend &Range:", &p.bendRange},
                 {kBendSpacingId, "Bend &Spacing:", &p.bendSpacing},
                 {kDestinationId, "Destination &Track:", &p.destination}};
    int y = 35;
    for (const auto& e : edits) {
        QWidget* edit = AddEdit(e.id, CRect(130, y, 190, y + 22));
        AddBuddyLabel(this, QString::fromUtf8(e.label), CRect(7, y + 3, 125, y + 19), edit);
        AddProperty(e.id, e.prop);
        y += 28;
        // The duration row is slipped in after the threshold row. The rows start at y = 35 for the
        // threshold, 63 for the combo, then 93, 121 and 149 for the remaining edits; y ends at 177
        // and the page is 183 high.
        if (e.id == kThresholdId) {
            QComboBox* combo = AddCombo(kMinDurationId, CRect(130, y, 285, y + 24), true);
            AddBuddyLabel(this, QStringLiteral("&Minimum Duration:"), CRect(7, y + 3, 125, y + 19), combo);
            int count = 0;
            const SStandardDuration* durations = GetStandardDurations(&count);
            for (int i = 0; i < count; ++i)
                combo->addItem(QString::fromUtf8(durations[i].name));
            AddProperty(-1, &p.minDuration); // the combo's text, kept by DoDataExchange
            y += 30;
        }
    }
    SetClientSize(300, y + 6);
}

bool CDetectPitchDlg::OnInitDialog()
{
    CGenPropertyPage::OnInitDialog();
    return true;
}

void CDetectPitchDlg::DoDataExchange(CDataExchange* pDX)
{
    CGenPropertyPage::DoDataExchange(pDX);
    auto* combo = qobject_cast<QComboBox*>(GetDlgItem(this, kMinDurationId));
    if (!combo)
        return;
    CPropInt& ticks = GetDetectPitchProps().minDuration;
    int count = 0;
    const SStandardDuration* durations = GetStandardDurations(&count);
    // Saving tries the names first, by exact text after trimming, and stores the ticks for this
    // timebase. Loading goes the other way and shows the first name whose ticks match.
    if (pDX->m_bSaveAndValidate) {
        const QString text = combo->currentText().trimmed();
        for (int i = 0; i < count; ++i)
            if (text == QString::fromUtf8(durations[i].name)) {
                ticks.m_value = StandardDurationTicks(durations[i].divisor, m_timebase);
                return;
            }
        // Text that is no listed name is read as ticks. toInt gives 0 for text it can't parse, so
        // "abc", "0" and "-5" all become 1, "90" stays 90 and "40000" is cut to 32767.
        const int n = text.toInt();
        ticks.m_value = std::min(n >= 2 ? n : 1, 32767);
    } else {
        for (int i = 0; i < count; ++i)
            if (StandardDurationTicks(durations[i].divisor, m_timebase) == ticks.m_value) {
                combo->setCurrentIndex(i);
                return;
            }
        // Ticks that match no named duration at this timebase are shown as a plain number, which
        // the saving branch can read back.
        combo->setCurrentText(QString::number(ticks.m_value));
    }
}

bool RunDetectPitchSheet(CCommand& command, CSelection* selection)
{
    // 120 is used when there is no selection or no song, the same fallback as in the constructor.
    CDetectPitchDlg page(selection && selection->GetSong() ? selection->GetSong()->GetTimebase() : 120);
    return RunCommandPageSheet(command, page, selection);
}
