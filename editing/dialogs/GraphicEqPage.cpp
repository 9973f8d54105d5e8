/*
 * Edits the gains held in the shared properties that GetGraphicEqProps returns, so the page keeps
 * no copy of its own. The constructor lays out and binds one slider per band, and OnInitDialog
 * then switches off the bands whose enabled flag is 0. While a slider moves, its signal updates
 * the label; DoDataExchange moves the values and refreshes the labels again.
 */
#include "editing/dialogs/GraphicEqPage.h"

#include "editing/CmdAudEq.h"
#include "editing/dialogs/CommandSheets.h"
#include "platform/ui/Wnd.h"

#include <QLabel>
#include <QSlider>

CGraphicEqPage::CGraphicEqPage() : CGenPropertyPage(kTemplateId, QStringLiteral("Graphic EQ"))
{
    CGraphicEqProps& props = GetGraphicEqProps();
    for (int j = 0; j < CGraphicEqProps::kBands; ++j) {
        // Bands are 42 apart: band 2 has x = 94, its slider spans 94 to 124 and its labels 88 to
        // 130, touching the next band's.
        const int x = 10 + 42 * j;
        AddSlider(kFirstSliderId + j, CRect(x, 8, x + 30, 158), true);
        AddStatic(kFirstLabelId + j, QString(), CRect(x - 6, 162, x + 36, 178));
        AddStatic(-1, QString::fromUtf8(GetGraphicEqBand(j).caption), CRect(x - 6, 180, x + 36, 196));
        AddProperty(kFirstSliderId + j, &props.gain[j]);
    }
    SetClientSize(10 + 42 * CGraphicEqProps::kBands, 204);
}

QString CGraphicEqPage::GainText(int gain)
{
    // A negative number brings its own sign, so the plus is added just for zero and above.
    return gain < 0 ? QStringLiteral("%1dB").arg(gain) : QStringLiteral("+%1dB").arg(gain);
}

void CGraphicEqPage::ShowGain(int band, int gain)
{
    if (auto* label = qobject_cast<QLabel*>(GetDlgItem(this, kFirstLabelId + band)))
        label->setText(GainText(gain));
}

bool CGraphicEqPage::OnInitDialog()
{
    CGenPropertyPage::OnInitDialog();
    const CGraphicEqProps& props = GetGraphicEqProps();
    for (int j = 0; j < CGraphicEqProps::kBands; ++j) {
        auto* slider = qobject_cast<QSlider*>(GetDlgItem(this, kFirstSliderId + j));
        if (!slider)
            continue;
        slider->setSingleStep(1);
        slider->setPageStep(4);
        slider->setTickInterval(4);
        slider->setTickPosition(QSlider::TicksBothSides);
        const bool enabled = props.enabled[j] != 0;
        if (!enabled) {
            // Done before the signal is connected below, so the label has to be set by hand.
            slider->setValue(0);
            ShowGain(j, 0);
        }
        slider->setEnabled(enabled);
        if (QWidget* label = GetDlgItem(this, kFirstLabelId + j))
            label->setEnabled(enabled);
        // The slider runs from +24 at the top: its position is the gain negated.
        QObject::connect(slider, &QSlider::valueChanged, this, [this, j](int position) {
            // Position -6 shows as "+6dB". A disabled band's label stays at 0.
            if (GetGraphicEqProps().enabled[j])
                ShowGain(j, -position);
        });
    }
    return true;
}

void CGraphicEqPage::DoDataExchange(CDataExchange* pDX)
{
    // A disabled band shows 0 but keeps its gain.
    CGraphicEqProps& props = GetGraphicEqProps();
    // The base exchange can read a disabled slider's 0 into the gain, so the gains are saved first
    // and put back after it.
    int32_t kept[CGraphicEqProps::kBands];
    for (int j = 0; j < CGraphicEqProps::kBands; ++j)
        kept[j] = props.gain[j].m_value;
    CGenPropertyPage::DoDataExchange(pDX);
    for (int j = 0; j < CGraphicEqProps::kBands; ++j) {
        if (!props.enabled[j]) {
            props.gain[j].m_value = kept[j];
            if (auto* slider = qobject_cast<QSlider*>(GetDlgItem(this, kFirstSliderId + j))) {
                // Resetting the slider is not a user's change, so it must not be signalled as one.
                const QSignalBlocker quiet(slider);
                slider->setValue(0);
            }
        }
        ShowGain(j, props.enabled[j] ? props.gain[j].m_value : 0);
    }
}

bool RunGraphicEqSheet(CCommand& command, CSelection* selection)
{
    // The page lives on the stack and is gone once the sheet returns; the gains remain in the
    // shared properties.
    CGraphicEqPage page;
    return RunCommandPageSheet(command, page, selection);
}
