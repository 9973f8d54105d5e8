/*
 * Builds the Quantize page and supplies the resolution combo helpers that the groove page uses
 * too. The combo accepts a standard duration by name or a typed value, so it is bound to no
 * property: DoDataExchange reads it on saving and fills it on loading. OK on the surrounding sheet
 * is allowed only while start times or durations are to be quantized, and ApplyOkRule checks this
 * after a load and after a click on either box.
 */
#include "editing/dialogs/EditQuantizeDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "editing/QuantizeOptions.h"
#include "editing/dialogs/BuddyLabel.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/Wnd.h"
#include "song/Seq.h"
#include "ui/ActiveSong.h"

namespace {
enum EIds {
    kResolutionId = 1252, kStrengthId = 1485, kStartsId = 1481, kDurationsId = 1482, kSwingId = 1486,
    kWindowId = 1212, kOffsetId = 1487, kOnlyNotesId = 1483, kStretchId = 1484
};
}

// Without an active song a timebase of 480 is assumed, so the pages still have one to convert
// with.
int ActiveTimebase()
{
    CSeq* song = GetActiveSong();
    return song ? song->GetTimebase() : 480;
}

// The resolution is passed by reference because a 0 is replaced in the caller's option by the
// ticks of standard duration 16. A value that matches no standard duration is shown as a plain
// number, so 100 without a match appears as "100".
void FillResolutionCombo(QComboBox* combo, int& resolution, int timebase)
{
    if (resolution == 0)
        resolution = StandardDurationTicks(16, timebase);
    combo->clear();
    int count = 0;
    const SStandardDuration* d = GetStandardDurations(&count);
    for (int i = 0; i < count; ++i)
        combo->addItem(QString::fromUtf8(d[i].name));
    int match = FindStandardDuration(resolution, timebase);
    if (match >= 0)
        combo->setCurrentIndex(match);
    else
        combo->setEditText(QString::number(resolution));
}

int ReadResolutionCombo(QComboBox* combo, int timebase)
{
    int value = ResolutionFromText(combo->currentText().toStdString(), timebase);
    // Text that gives zero or less is replaced by 1 in the combo as well as in the result, so what
    // is shown and what is saved agree. The save then goes on after the message.
    if (value <= 0) {
        combo->setEditText(QStringLiteral("1"));
        MessageBoxText(combo->window(), QStringLiteral("Illegal value. Changed to 1"), QString(), MB_OK | MB_ICONWARNING);
        value = 1;
    }
    return value;
}

CEditQuantizeDlg::CEditQuantizeDlg() : CGenPropertyPage(kTemplateId, QStringLiteral("Quantize"))
{
    m_resolution = AddCombo(kResolutionId, CRect(95, 7, 235, 29), true);
    AddBuddyLabel(this, QStringLiteral("&Resolution:"), CRect(7, 10, 90, 26), m_resolution);
    struct {
        int id;
        const char* label;
        const char* unit;
    } edits[] = {{kStrengthId, "St&rength:", "%"},
                 {kSwingId, "S&wing:", "%"},
                 {kWindowId, "W&indow:", "%"},
                 {kOffsetId, "O&ffset:", "ticks"}};
    // The rows start at 38, 66, 94 and 122; the last edit ends at 144, inside the client height of
    // 152. A further row would need a taller page.
    int y = 38;
    for (const auto& e : edits) {
        QWidget* edit = AddEdit(e.id, CRect(95, y, 165, y + 22));
        AddBuddyLabel(this, QString::fromUtf8(e.label), CRect(7, y + 3, 90, y + 19), edit);
        AddStatic(-1, QString::fromUtf8(e.unit), CRect(170, y + 3, 235, y + 19));
        y += 28;
    }
    AddCheckBox(kStartsId, QStringLiteral("St&art Times"), CRect(250, 7, 450, 27));
    AddCheckBox(kDurationsId, QStringLiteral("Note &Durations"), CRect(250, 31, 450, 51));
    AddCheckBox(kOnlyNotesId, QStringLiteral("Only &Notes, Lyrics, and Audio"), CRect(250, 55, 470, 75));
    AddCheckBox(kStretchId, QStringLiteral("Stretch A&udio Events"), CRect(250, 79, 450, 99));
    SetClientSize(480, 152);

    QuantizeOptions& o = GetQuantizeOptions();
    AddProperty(-1, &o.resolution);
    AddProperty(kStrengthId, &o.strength);
    AddProperty(kStartsId, &o.startTimes);
    AddProperty(kDurationsId, &o.durations);
    AddProperty(kSwingId, &o.swing);
    AddProperty(kWindowId, &o.window);
    AddProperty(kOffsetId, &o.offset);
    AddProperty(kOnlyNotesId, &o.onlyNotes);
    AddProperty(kStretchId, &o.stretchAudio);
}

bool CEditQuantizeDlg::OnInitDialog()
{
    CGenPropertyPage::OnInitDialog();
    FillResolutionCombo();
    if (QWidget* stretch = GetDlgItem(this, kStretchId)) {
        stretch->setEnabled(false);
        stretch->hide();
    }
    return true;
}

void CEditQuantizeDlg::DoDataExchange(CDataExchange* pDX)
{
    CGenPropertyPage::DoDataExchange(pDX);
    if (!m_resolution)
        return;
    // A null pDX counts as a load, which refills the combo from the option.
    if (pDX && pDX->m_bSaveAndValidate)
        GetQuantizeOptions().resolution.m_value = ReadResolutionCombo(m_resolution, ActiveTimebase());
    else
        FillResolutionCombo();
}

void CEditQuantizeDlg::FillResolutionCombo()
{
    ::FillResolutionCombo(m_resolution, GetQuantizeOptions().resolution.m_value, ActiveTimebase());
    // Loading may have changed the two check boxes, so the OK button is worked out again here.
    ApplyOkRule();
}

// A missing box counts as unchecked, and nothing happens while the page has no sheet.
void CEditQuantizeDlg::ApplyOkRule()
{
    auto* starts = dynamic_cast<QCheckBox*>(GetDlgItem(this, kStartsId));
    auto* durations = dynamic_cast<QCheckBox*>(GetDlgItem(this, kDurationsId));
    bool any = (starts && starts->isChecked()) || (durations && durations->isChecked());
    if (GetSheet())
        if (QWidget* ok = GetDlgItem(GetSheet(), IDOK))
            ok->setEnabled(any);
}

bool CEditQuantizeDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    if ((id == kStartsId || id == kDurationsId) && code == BN_CLICKED) {
        // The base class handles the click before the rule reads both boxes.
        bool handled = CGenPropertyPage::OnCommand(id, code, ctrl);
        ApplyOkRule();
        return handled;
    }
    return CGenPropertyPage::OnCommand(id, code, ctrl);
}
