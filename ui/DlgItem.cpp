// The four binders.
#include "ui/DlgItem.h"

#include "platform/ui/Controls.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"
#include "ui/PropEditCtrl.h"
#include "props/Property.h"
#include "ui/UiStrings.h"

#include <QLineEdit>
#include <QSlider>
#include <cstdlib>

namespace {
// Moves values between one property and one dialog control, looked up by id at each call; a
// missing control is passed over. Edits carry text through the property's Parse and Format, while
// check boxes, radio groups and sliders carry a 32-bit integer through variants. Attach prepares a
// control, Validate tests its content and Exchange copies in the direction given by its save flag.
// For a slider Attach has to come first, because it reads the limits that Exchange uses for
// mirroring.
QString ItemToQ(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
// The property's value as an integer, or 0 when the variant cannot be converted.
int AsI4(const CProperty& p)
{
    CVariant v;
    p.GetVariant(v);
    return v.ChangeType(VT_I4) ? v.lVal : 0;
}
}  // namespace

CDlgItemEdit::CDlgItemEdit(CProperty* prop) : CDlgItem(prop), m_pEdit(std::make_unique<CPropEditCtrl>(prop, true)) {}

CDlgItemEdit::~CDlgItemEdit() = default;

void CDlgItemEdit::Attach(int id, QWidget* dialog, CSeq*)
{
    auto* edit = dynamic_cast<QLineEdit*>(GetDlgItem(dialog, id));
    if (!edit || !m_pEdit->SubclassEdit(edit))
        return;
    if (m_pProp->CanStep())
        m_pEdit->CreateSpin(true);
}

bool CDlgItemEdit::Validate(int id, QWidget* dialog, CSeq* song)
{
    auto* edit = dynamic_cast<QLineEdit*>(GetDlgItem(dialog, id));
    if (!edit)
        return true;
    // The text is parsed into a clone, so a refused entry leaves the bound property as it was.
    std::unique_ptr<CProperty> copy(m_pProp->Clone());
    const bool ok = copy->Parse(edit->text().toUtf8().constData(), song);
    if (!ok) {
        CProperty *low = nullptr, *high = nullptr;
        if (m_pProp->GetRangeProps(&low, &high)) {
            // GetRangeProps hands over two properties that the caller must delete. Without a range
            // the entry is still refused, but no message appears.
            std::unique_ptr<CProperty> lo(low), hi(high);
            std::string a, b;
            lo->Format(a, song);
            hi->Format(b, song);
            WarningMessageText(FillPercentS(LoadUiString(kStrEnterValueRange), {ItemToQ(a), ItemToQ(b)}));
        }
    }
    return ok;
}

void CDlgItemEdit::Exchange(bool save, int id, QWidget* dialog, CSeq* song)
{
    auto* edit = dynamic_cast<QLineEdit*>(GetDlgItem(dialog, id));
    if (!edit)
        return;
    if (save) {
        m_pProp->Parse(edit->text().toUtf8().constData(), song);
    } else {
        std::string text;
        m_pProp->Format(text, song);
        edit->setText(ItemToQ(text));
    }
}

void CDlgItemCheckBox::Exchange(bool save, int id, QWidget* dialog, CSeq*)
{
    QWidget* button = GetDlgItem(dialog, id);
    if (!button)
        return;
    if (save) {
        m_pProp->SetVariant(CVariant::FromI4(GetButtonCheck(button)));
    } else {
        const int v = AsI4(*m_pProp);
        // A value other than 0 and the indeterminate one shows as checked, so 5 or -1 ticks the
        // box.
        SetButtonCheck(button, v == 0 ? BST_UNCHECKED : v == BST_INDETERMINATE ? BST_INDETERMINATE : BST_CHECKED);
    }
}

void CDlgItemRadioGroup::Exchange(bool save, int id, QWidget* dialog, CSeq*)
{
    QWidget* first = GetDlgItem(dialog, id);
    if (!first)
        return;
    // The bound button and its siblings up to the next group start; only radio buttons count.
    std::vector<QWidget*> group;
    const QList<QWidget*> children = ChildWindows(dialog);
    bool inGroup = false;
    for (QWidget* w : children) {
        // The bound button is tested before the group-start check, as it may itself carry the
        // group mark and would otherwise end the scan at once.
        if (w == first)
            inGroup = true;
        else if (inGroup && IsGroupStart(w))
            break;
        if (inGroup && IsRadioButton(w))
            group.push_back(w);
    }
    if (save) {
        int checked = -1;
        // Runs to the end of the group, so if several buttons are checked the last one counts.
        for (size_t i = 0; i < group.size(); ++i)
            if (GetButtonCheck(group[i]))
                checked = static_cast<int>(i);
        m_pProp->SetVariant(CVariant::FromI4(checked));
    } else {
        const int v = AsI4(*m_pProp);
        // A value outside the group, such as -1, clears all of its buttons.
        for (size_t i = 0; i < group.size(); ++i)
            SetButtonCheck(group[i], static_cast<int>(i) == v ? BST_CHECKED : BST_UNCHECKED);
    }
}

void CDlgItemSlider::Attach(int id, QWidget* dialog, CSeq*)
{
    auto* slider = dynamic_cast<QSlider*>(GetDlgItem(dialog, id));
    if (!slider)
        return;
    CProperty *low = nullptr, *high = nullptr;
    if (!m_pProp->GetRangeProps(&low, &high)) {
        slider->setEnabled(false);
        return;
    }
    m_min = AsI4(*low);
    m_max = AsI4(*high);
    delete low;
    delete high;
    // Setting up range and position would otherwise emit valueChanged to connected slots before
    // the property's value has been loaded.
    const QSignalBlocker block(slider);
    // The limits may come in descending order, but the slider needs the smaller one first.
    slider->setRange(std::min(m_min, m_max), std::max(m_min, m_max));
    slider->setSingleStep(1);
    // Subtracting in 64 bits avoids overflow for limits far apart. A range of 0 to 127 gives a
    // page of 12.
    const int page = static_cast<int>(std::llabs(int64_t(m_max) - m_min) / 10);
    slider->setPageStep(page);
    slider->setTickInterval(page);
    slider->setValue(m_min);
}

void CDlgItemSlider::Exchange(bool save, int id, QWidget* dialog, CSeq*)
{
    auto* slider = dynamic_cast<QSlider*>(GetDlgItem(dialog, id));
    if (!slider)
        return;
    const bool vertical = slider->orientation() == Qt::Vertical;
    if (save) {
        const int pos = slider->value();
        // A vertical slider is mirrored within its limits: with 0 to 100, position 30 stores 70.
        // Loading uses the same formula, so a value returns to the same position.
        m_pProp->SetVariant(CVariant::FromI4(vertical ? m_min + m_max - pos : pos));
    } else {
        const int v = AsI4(*m_pProp);
        slider->setValue(vertical ? m_min + m_max - v : v);
    }
}
