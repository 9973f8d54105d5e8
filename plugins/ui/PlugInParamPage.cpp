/*
 * Builds a form of controls from a plug-in object's parameter descriptions and keeps the two in
 * step. Build makes one row per parameter and wires its controls to SetValue, which writes to the
 * object, reads the value back and moves the row's other control. Refresh goes the other way, from
 * the object to the controls. Both raise m_refreshing while they set controls, because Qt's change
 * signals would otherwise lead back into SetValue. Rows and parameters share one index.
 */
#include "plugins/ui/PlugInParamPage.h"

#include "plugins/PlugInObject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
QString ParamText(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The narrower the range, the more decimals: 20 to 20000 shows 1, 0 to 50 shows 2, 0 to 1 shows 3.
int Decimals(const SPlugInParam& p)
{
    const float span = std::fabs(p.maximum - p.minimum);
    return span >= 100 ? 1 : span >= 10 ? 2 : 3;
}
}  // namespace

CPlugInParamPage::CPlugInParamPage(CPlugInObject& object, const QString& title)
    : CPropertyPage(0, title), m_object(object)
{
    Build();
}

int CPlugInParamPage::ToSlider(float value, float lo, float hi, bool logarithmic)
{
    // An empty range would make both formulas below divide by zero.
    if (hi == lo)
        return 0;
    double t;
    // The logarithm needs both ends above zero; other ranges fall back to the linear mapping. For
    // 20 to 20000, the value 200 gives log(10) / log(1000) = 1/3, so position 333. Raising the
    // value to lo first keeps zero and negative values out of the logarithm.
    if (logarithmic && lo > 0 && hi > 0)
        t = std::log(std::max(value, lo) / lo) / std::log(hi / lo);
    else
        t = (value - lo) / (hi - lo);
    return static_cast<int>(std::lround(std::clamp(t, 0.0, 1.0) * kSteps));
}

float CPlugInParamPage::FromSlider(int position, float lo, float hi, bool logarithmic)
{
    const double t = std::clamp(position, 0, kSteps) / static_cast<double>(kSteps);
    // The inverse of ToSlider, so the condition must stay the same in both. For 20 to 20000,
    // position 500 gives 20 * 1000^0.5, about 632.
    if (logarithmic && lo > 0 && hi > 0)
        return static_cast<float>(lo * std::pow(hi / lo, t));
    return static_cast<float>(lo + t * (hi - lo));
}

void CPlugInParamPage::Build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    const int count = m_object.GetParamCount();
    if (count == 0) {
        outer->addWidget(new QLabel(QStringLiteral("This plug-in has no settings."), this));
        return;
    }
    auto* area = new QScrollArea(this);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget(area);
    auto* form = new QFormLayout(inner);
    m_rows.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const SPlugInParam& p = *m_object.GetParamInfo(i);
        // The unit is added only when the name does not contain it already: "Gain" with "dB"
        // becomes "Gain (dB)", while "Gain dB" stays as it is.
        const QString label = p.unit.empty() || p.name.find(p.unit) != std::string::npos
                                  ? ParamText(p.name)
                                  : QStringLiteral("%1 (%2)").arg(ParamText(p.name), ParamText(p.unit));
        SRow& row = m_rows[static_cast<size_t>(i)];
        QWidget* field = nullptr;
        if (p.toggled) {
            auto* box = new QCheckBox(inner);
            // The handler captures p by value, so it holds its own copy of the description and
            // does not rely on the loop's reference.
            connect(box, &QCheckBox::toggled, this, [this, i, box, p](bool on) { SetValue(i, on ? p.maximum : p.minimum, box); });
            row.control = field = box;
        } else if (p.enumeration && !p.scalePoints.empty()) {
            // Each item carries its parameter value as data, so the scale points may have any
            // values in any order.
            auto* list = new QComboBox(inner);
            for (const auto& [value, text] : p.scalePoints)
                list->addItem(ParamText(text), value);
            // Connected only after the list is filled: the first item added to an empty combo box
            // becomes current and emits this signal, which would write that item's value to the
            // object.
            connect(list, &QComboBox::currentIndexChanged, this, [this, i, list](int at) {
                // Index -1 means no selection, as when Refresh finds no scale point equal to the
                // value; there is no data to write then.
                if (at >= 0)
                    SetValue(i, list->itemData(at).toFloat(), list);
            });
            row.control = field = list;
        } else if (p.integer || p.enumeration) {
            auto* spin = new QSpinBox(inner);
            // Rounding inwards keeps the whole numbers within the range: 0.5 to 7.5 allows 1 to 7.
            spin->setRange(static_cast<int>(std::ceil(p.minimum)), static_cast<int>(std::floor(p.maximum)));
            connect(spin, &QSpinBox::valueChanged, this, [this, i, spin](int v) { SetValue(i, static_cast<float>(v), spin); });
            row.control = field = spin;
        } else {
            auto* box = new QWidget(inner);
            auto* h = new QHBoxLayout(box);
            h->setContentsMargins(0, 0, 0, 0);
            auto* slider = new QSlider(Qt::Horizontal, box);
            slider->setRange(0, kSteps);
            slider->setMinimumWidth(160);
            auto* number = new QDoubleSpinBox(box);
            number->setDecimals(Decimals(p));
            number->setRange(p.minimum, p.maximum);
            // One step is a hundredth of the span, 0.01 for a range of 0 to 1.
            number->setSingleStep(std::fabs(p.maximum - p.minimum) / 100.0);
            h->addWidget(slider, 1);
            h->addWidget(number);
            connect(slider, &QSlider::valueChanged, this, [this, i, slider, p](int pos) {
                SetValue(i, FromSlider(pos, p.minimum, p.maximum, p.logarithmic), slider);
            });
            connect(number, &QDoubleSpinBox::valueChanged, this,
                    [this, i, number](double v) { SetValue(i, static_cast<float>(v), number); });
            row.control = slider;
            row.number = number;
            field = box;
        }
        row.control->setAccessibleName(label);
        auto* name = new QLabel(label, inner);
        name->setBuddy(row.control);
        form->addRow(name, field);
    }
    area->setWidget(inner);
    outer->addWidget(area);
    // As tall as the rows, up to a screenful of them.
    const QSize hint = inner->sizeHint();
    resize(std::max(360, hint.width() + 24), std::min(std::max(80, hint.height() + 12), 420));
    // The handlers are connected by now, so the first values go in through Refresh, whose flag
    // keeps them from being written back to the object.
    Refresh();
}

bool CPlugInParamPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // The object may have changed since the constructor filled the controls, so they are read
    // again when the dialog starts.
    Refresh();
    return true;
}

QWidget* CPlugInParamPage::GetControl(int index) const
{
    return index >= 0 && index < static_cast<int>(m_rows.size()) ? m_rows[static_cast<size_t>(index)].control : nullptr;
}

QWidget* CPlugInParamPage::GetNumberField(int index) const
{
    return index >= 0 && index < static_cast<int>(m_rows.size()) ? m_rows[static_cast<size_t>(index)].number : nullptr;
}

void CPlugInParamPage::SetValue(int index, float value, QWidget* from)
{
    // Setting a control from code emits its signal at once. Returning here ends that loop and also
    // keeps a typed number from being rounded to one of the slider's positions.
    if (m_refreshing)
        return;
    m_object.SetParam(index, value);
    // The other control of the row follows; the one the user moved stays as it is.
    m_refreshing = true;
    const SPlugInParam& p = *m_object.GetParamInfo(index);
    const SRow& row = m_rows[static_cast<size_t>(index)];
    // The value is read back instead of reusing the argument, so the other control shows what the
    // object now holds.
    const float now = m_object.GetParam(index);
    if (auto* slider = dynamic_cast<QSlider*>(row.control); slider && slider != from)
        slider->setValue(ToSlider(now, p.minimum, p.maximum, p.logarithmic));
    if (auto* number = dynamic_cast<QDoubleSpinBox*>(row.number); number && number != from)
        number->setValue(now);
    // Lowered before the callback, so a control changed from within the callback still reaches the
    // object.
    m_refreshing = false;
    if (m_onChange)
        m_onChange();
}

void CPlugInParamPage::Refresh()
{
    m_refreshing = true;
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        const SPlugInParam& p = *m_object.GetParamInfo(i);
        const float v = m_object.GetParam(i);
        const SRow& row = m_rows[static_cast<size_t>(i)];
        // A toggle is on above the middle of its range: with 0 to 1, 0.5 shows as off and 0.6 as
        // on.
        if (auto* box = dynamic_cast<QCheckBox*>(row.control))
            box->setChecked(v > (p.minimum + p.maximum) / 2);
        else if (auto* list = dynamic_cast<QComboBox*>(row.control))
            list->setCurrentIndex(list->findData(v));
        else if (auto* spin = dynamic_cast<QSpinBox*>(row.control))
            spin->setValue(static_cast<int>(std::lround(v)));
        else if (auto* slider = dynamic_cast<QSlider*>(row.control))
            slider->setValue(ToSlider(v, p.minimum, p.maximum, p.logarithmic));
        if (auto* number = dynamic_cast<QDoubleSpinBox*>(row.number))
            number->setValue(v);
    }
    m_refreshing = false;
}
