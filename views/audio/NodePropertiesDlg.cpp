/*
 * Edits a node's time and value as two bounded integers, each bound to an edit field by its
 * control identifier. The value's limits follow from the kind and are worked out while the members
 * are constructed, before any control exists. The constructor then lays out the controls and binds
 * the numbers to them, and OnInitDialog sets what depends on the arguments: whether the time can
 * be edited and which unit is shown.
 */
#include "views/audio/NodePropertiesDlg.h"

#include "platform/ui/Wnd.h"

#include <QLabel>
#include <QLineEdit>

#include <climits>

namespace {

// The value's range by kind; any other kind than volume or pan takes only 0.
void ValueRange(int kind, int32_t minimum, int32_t& low, int32_t& high)
{
    switch (kind) {
    case CNodePropertiesDlg::kVolume:
        low = minimum;
        high = CNodePropertiesDlg::kMaxVolume;
        break;
    case CNodePropertiesDlg::kPan:
        low = -CNodePropertiesDlg::kPanLimit;
        high = CNodePropertiesDlg::kPanLimit;
        break;
    default:
        low = high = 0;
        break;
    }
}

// RangeLow and RangeHigh split the two results of ValueRange, so that each can be an argument in
// the constructor's initializer list.
int32_t RangeLow(int kind, int32_t minimum)
{
    int32_t low = 0, high = 0;
    ValueRange(kind, minimum, low, high);
    return low;
}

int32_t RangeHigh(int kind, int32_t minimum)
{
    int32_t low = 0, high = 0;
    ValueRange(kind, minimum, low, high);
    return high;
}

} // namespace

CNodePropertiesDlg::CNodePropertiesDlg(CSeq*, int, int32_t minimum, int32_t value, int32_t time, int kind,
                                       bool timeEditable, QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_kind(kind), m_timeEditable(timeEditable), m_time(time, 0, INT32_MAX),
      m_value(value, RangeLow(kind, minimum), RangeHigh(kind, minimum))
{
    setWindowTitle(QStringLiteral("Node Properties"));
    QLineEdit* timeEdit = AddEdit(kTimeId, CRect(90, 10, 200, 32));
    // The edit field is created before its label because the label needs it as its buddy: Alt+T
    // then moves the focus to the field.
    AddStatic(-1, QStringLiteral("&Time:"), CRect(10, 12, 84, 30))->setBuddy(timeEdit);
    QLineEdit* valueEdit = AddEdit(kValueId, CRect(90, 40, 200, 62));
    AddStatic(-1, QStringLiteral("&Magnitude:"), CRect(10, 42, 84, 60))->setBuddy(valueEdit);
    // Empty until OnInitDialog fills it in; for a kind other than volume or pan it stays empty.
    AddStatic(kUnitId, QString(), CRect(206, 42, 240, 60));
    AddButton(IDOK, QStringLiteral("OK"), CRect(250, 8, 330, 32), true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), CRect(250, 38, 330, 62));
    SetClientSize(340, 72);
    BindProperty(kTimeId, &m_time);
    BindProperty(kValueId, &m_value);
}

bool CNodePropertiesDlg::OnInitDialog()
{
    // The field is only disabled, so the fixed time can still be read in the box.
    if (!m_timeEditable)
        if (QWidget* time = GetDlgItem(this, kTimeId))
            time->setEnabled(false);
    if (auto* unit = dynamic_cast<QLabel*>(GetDlgItem(this, kUnitId))) {
        if (m_kind == kVolume)
            unit->setText(QStringLiteral("dB"));
        else if (m_kind == kPan)
            unit->setText(QStringLiteral("%"));
    }
    return CGenDialog::OnInitDialog();
}
