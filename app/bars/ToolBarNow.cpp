/*
 * Shows the song's current time in two fields and on a slider, and lets the user change it through
 * any of the three. The shared work is done by NowControls: UpdateControls sets the slider's range
 * and then passes the time to ShowNow, while clicks and slider actions come back through OnCommand
 * and OnSliderScroll. The fields are enabled whenever there is a song, but the slider also needs a
 * stopped transport. Create has to run before the rest, which use the controls without a null
 * check.
 */
#include "app/bars/ToolBarNow.h"

#include "app/bars/NowControls.h"
#include "app/bars/WorkingSong.h"
#include "platform/ui/InterfaceFont.h"
#include "resources/CommandIds.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "props/DisplayOptions.h"

#include <QSlider>

#include <iterator>

namespace {
const int kNowButtons[] = {ID_GO_FROM, ID_GO_THRU};
enum { kMbtId = 50, kSmpteId = 51, kSliderId = 52, kNowEditTimeCommand = ID_GO_TIME };
} // namespace

CToolBarNow::CToolBarNow(const QString& caption, int controlId, QWidget* parent) : CValueBar(caption, controlId, parent)
{
}

CToolBarNow::~CToolBarNow() = default;

bool CToolBarNow::Create()
{
    LoadButtons(kNowButtons, int(std::size(kNowButtons)));
    const int cw = CharWidth();
    // Both fields share one slot edge to edge. With a character width of 8, the first covers 0 to
    // 112 and the second 112 to 200.
    QWidget* fields = InsertSlot(0, 25 * cw);
    mbtField = AddField(fields, 0, 14 * cw, "", kMbtId, QStringLiteral("Now (Measure:Beat:Tick)"));
    smpteField = AddField(fields, 14 * cw, 11 * cw, "", kSmpteId, QStringLiteral("Now (Hour:Minute:Second:Frame)"));
    if (!mbtField || !smpteField)
        return false;
    mbtField->SetFont(CInterfaceFont::Bold());
    QWidget* sliderSlot = InsertSlot(3, 16 * cw);
    measureSlider = new QSlider(Qt::Horizontal, sliderSlot);
    measureSlider->setGeometry(0, 0, sliderSlot->width(), sliderSlot->height());
    measureSlider->setSingleStep(1);
    measureSlider->setPageStep(1);
    measureSlider->setRange(0, 0);
    measureSlider->setFocusPolicy(Qt::ClickFocus);
    SetDlgCtrlID(measureSlider, kSliderId);
    m_toolTips.AddTool(measureSlider, QStringLiteral("Now"));
    // The slider emits this for the user's actions and not for setValue, so showing the time does
    // not scroll the song. It comes before the slider's value is updated, which is why
    // OnSliderScroll reads sliderPosition.
    connect(measureSlider, &QAbstractSlider::actionTriggered, this,
            [this](int action) { OnSliderScroll(NowControls::ScrollCodeOfAction(action)); });
    return true;
}

void CToolBarNow::UpdateControls()
{
    CSeq* song = GetWorkingSong();
    for (CFakeEdit* field : {mbtField, smpteField})
        if (field->isEnabled() != (song != nullptr))
            field->setEnabled(song != nullptr);
    const bool sliderOn = song && IsTransportStopped();
    if (measureSlider->isEnabled() != sliderOn)
        measureSlider->setEnabled(sliderOn);
    if (!song) {
        NowControls::ClearSlider(measureSlider);
        return;
    }
    // The range comes first, because ShowNow passes on the measure count stored here.
    sliderMeasures = NowControls::SetSliderRange(measureSlider, song);
    ShowNow(song->GetNow(), song);
}

void CToolBarNow::ShowNow(int32_t time, CSeq* song)
{
    NowControls::ShowNow(mbtField, smpteField, measureSlider, sliderMeasures, time, song);
}

bool CToolBarNow::OnCommand(int id, int code, QWidget*)
{
    // Tested before the click check, so the command is handled whatever its code. It opens the
    // same edit as a click on the field that the display option selects.
    if (id == kNowEditTimeCommand) {
        if (DisplayTimeMBT)
            NowControls::EditNow(this, mbtField, false, 1);
        else
            NowControls::EditNow(this, smpteField, true, 2);
        return true;
    }
    if (code != CFakeEdit::kClicked)
        return false;
    if (id == kMbtId)
        NowControls::EditNow(this, mbtField, false, 1);
    else if (id == kSmpteId)
        NowControls::EditNow(this, smpteField, true, 2);
    else
        return false;
    return true;
}

bool CToolBarNow::OnCtlColorEdit(QWidget*, COLORREF& text, COLORREF& background)
{
    return !IsHighContrastOn() && OnBlack(RGB(0, 255, 255), text, background);
}

void CToolBarNow::OnSliderScroll(int code)
{
    CSeq* song = GetWorkingSong();
    if (!song || !IsTransportStopped())
        return;
    if (!NowControls::ScrollNow(song, code, measureSlider->sliderPosition()))
        return;
    // A click gives the slider the keyboard focus, so it is handed back to the main window once
    // Now has moved.
    FocusMainWindow();
}
