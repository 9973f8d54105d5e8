/*
 * Builds a panel of time fields, a measure slider, transport buttons and a meter/key button, and
 * keeps them in step with the working song. UpdateControls pushes the song's position and meter
 * into the controls, while UpdateButtons copies command states onto the buttons. User actions
 * return through OnCommand and OnSliderScroll. Both update methods use the child controls
 * directly, so Create has to succeed first.
 */
#include "app/bars/TransportBar.h"

#include "app/bars/MeterKeyStaff.h"
#include "app/bars/NowControls.h"
#include "app/bars/ToolPictures.h"
#include "app/bars/WorkingSong.h"
#include "platform/ui/InterfaceFont.h"
#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "resources/CommandIds.h"
#include "song/Seq.h"
#include "ui/ButtonPainting.h"
#include "ui/ChkBit.h"
#include "props/DisplayOptions.h"

#include <QIcon>
#include <QPainter>
#include <QSlider>
#include <QTimer>

namespace {

enum { kEditTimeCommand = ID_GO_TIME, kMeterKeyChangeCommand = ID_INSERT_METER_KEY_CHANGE };

struct SButtonDef {
    int id;
    // Neighbours touch where x plus width equals the next x: Rewind ends at 64 + 16 = 80, where
    // Stop begins. Go End stops at 148 and Record starts at 152, which leaves a gap of 4 units.
    int x, width;
    bool check;
};
// The transport buttons of the panel's second row, in dialog units.
const SButtonDef kButtons[] = {
    {ID_TRANSPORT_REWIND, 64, 16, false}, {ID_TRANSPORT_STOP, 80, 24, false}, {ID_TRANSPORT_PLAY, 104, 28, true},
    {ID_GO_END, 132, 16, false}, {ID_TRANSPORT_RECORD, 152, 20, true}, {ID_TRANSPORT_RESET, 176, 16, false},
};

// The meter and key at Now, drawn by the bar on request.
class CMeterKeyButton : public CWnd {
public:
    explicit CMeterKeyButton(CTransportBar* bar) : m_bar(bar) {}

protected:
    void OnPaint(CDC& dc) override { m_bar->DrawMeterKey(dc, GetClientRect()); }
    void OnLButtonUp(unsigned, QPoint pt) override
    {
        // Letting go outside the face cancels the click.
        if (GetClientRect().PtInRect(pt.x(), pt.y()))
            PostCommandToParent(this, 0);
    }

private:
    CTransportBar* m_bar;
};

// Converts the far edges instead of the width and height, so that touching rectangles share a
// pixel edge despite rounding. With a vertical base unit of 13, y 4 and h 12 give 6 and 26; a
// height rounded on its own to 19 would end at 25.
CRect DluRect(int x, int y, int w, int h)
{
    const int left = CTransportBar::DluX(x), top = CTransportBar::DluY(y);
    return CRect(left, top, CTransportBar::DluX(x + w), CTransportBar::DluY(y + h));
}

} // namespace

CTransportBar::CTransportBar(const QString& caption, int controlId, QWidget* parent)
    : CFlatBar(caption, controlId, parent)
{
    m_toolTips.Create(this);
}

CTransportBar::~CTransportBar() = default;

int CTransportBar::DluX(int x)
{
    // A horizontal dialog unit is a quarter of the base unit, rounded down: with a base unit of 7,
    // the panel's 236 units make 413 pixels.
    return x * CInterfaceFont::BaseUnitX() / 4;
}

int CTransportBar::DluY(int y)
{
    return y * CInterfaceFont::BaseUnitY() / 8;
}

bool CTransportBar::Create()
{
    const char* caption = GetResString(GetResourceModule(), 16445);
    // A missing or empty resource string falls back to the fixed title.
    setWindowTitle(QString::fromUtf8(caption && *caption ? caption : "Transport"));
    m_panel = new QWidget(this);
    m_panel->setFixedSize(DluX(236), DluY(36));
    addWidget(m_panel);

    mbtField = new CFakeEdit;
    smpteField = new CFakeEdit;
    if (!mbtField->CreateEx(WS_EX_CLIENTEDGE, QString(), ES_RIGHT, DluRect(4, 4, 56, 12), m_panel, kMbtId) ||
        !smpteField->CreateEx(WS_EX_CLIENTEDGE, QString(), ES_RIGHT, DluRect(4, 20, 56, 12), m_panel, kSmpteId))
        return false;
    mbtField->SetFont(CInterfaceFont::Bold());
    m_toolTips.AddToolRes(mbtField, 33046);
    m_toolTips.AddToolRes(smpteField, 33047);

    measureSlider = new QSlider(Qt::Horizontal, m_panel);
    measureSlider->setGeometry(DluRect(64, 4, 128, 12).ToQRect());
    measureSlider->setTickPosition(QSlider::NoTicks);
    measureSlider->setRange(0, 0);
    measureSlider->setFocusPolicy(Qt::ClickFocus);
    SetDlgCtrlID(measureSlider, kSliderId);
    m_toolTips.AddToolRes(measureSlider, 33048);
    // actionTriggered reports the user's moves and not setValue, so showing Now on the slider does
    // not scroll the song again.
    connect(measureSlider, &QAbstractSlider::actionTriggered, this,
            [this](int action) { OnSliderScroll(NowControls::ScrollCodeOfAction(action)); });

    for (const SButtonDef& def : kButtons) {
        auto* button = new CChkBit(2);
        // The face's key colour is its corner pixel: the picture sits on white.
        QImage face(16, 15, QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so it is filled before the picture is painted over
        // it.
        face.fill(Qt::white);
        {
            QPainter painter(&face);
            painter.drawPixmap(0, 0, ToolPicture(def.id).pixmap(16, 15));
        }
        // Play and Record are check buttons because they show a lasting state; the others just
        // fire.
        const unsigned style = (def.check ? BS_AUTOCHECKBOX : BS_PUSHBUTTON) | WS_BORDER;
        if (!button->CreateWithBitmap(QString(), style, DluRect(def.x, 20, def.width, 12), m_panel, def.id, face))
            return false;
        m_toolTips.AddToolRes(button, def.id);
        // The default case takes Go End. Another row in kButtons needs its own member and case, or
        // it would replace endButton here.
        switch (def.id) {
        case ID_TRANSPORT_STOP: stopButton = button; break;
        case ID_TRANSPORT_PLAY: playButton = button; break;
        case ID_TRANSPORT_RECORD: recordButton = button; button->m_bBlink = 1; break;
        case ID_TRANSPORT_RESET: panicButton = button; break;
        case ID_TRANSPORT_REWIND: rewindButton = button; break;
        default: endButton = button; break;
        }
    }

    auto* meterKey = new CMeterKeyButton(this);
    if (!meterKey->Create(m_panel, DluRect(196, 4, 36, 28), kMeterKeyId))
        return false;
    m_meterKey = meterKey;
    m_toolTips.AddToolRes(meterKey, 16479);
    return true;
}

CChkBit* CTransportBar::GetButton(int commandId) const
{
    // Pointers are still null before Create has made the buttons, hence the test.
    for (CChkBit* button : {stopButton, playButton, recordButton, panicButton, rewindButton, endButton})
        if (button && button->GetDlgCtrlID() == commandId)
            return button;
    return nullptr;
}

QWidget* CTransportBar::GetButtonWidget(int commandId) const
{
    return GetButton(commandId);
}

void CTransportBar::UpdateControls()
{
    CSeq* song = GetWorkingSong();
    // The time fields follow the song alone, so they stay enabled during playback; the slider and
    // meter/key button also need a stopped transport.
    for (CFakeEdit* field : {mbtField, smpteField})
        if (field->isEnabled() != (song != nullptr))
            field->setEnabled(song != nullptr);
    const bool stoppedWithSong = song && IsTransportStopped();
    for (QWidget* w : {static_cast<QWidget*>(measureSlider), m_meterKey})
        if (w->isEnabled() != stoppedWithSong)
            w->setEnabled(stoppedWithSong);
    if (song) {
        // The range comes first because ShowNow passes on the measure count that this call stores.
        SetSliderRange(song);
        ShowNow(song->GetNow(), song);
        if (CMeterKeyMap* map = song->GetMeterKeyMap()) {
            const MeterKeyEntry& entry = map->GetEntry(map->IndexAtTick(song->GetNow()));
            // Repaints the staff when the meter or key at Now differs from the one last noted, not
            // on each refresh.
            if (entry.beats != m_shownMeterKey.beats || entry.beatValue != m_shownMeterKey.beatValue ||
                entry.key != m_shownMeterKey.key) {
                m_shownMeterKey = entry;
                m_meterKey->update();
            }
        }
    } else {
        NowControls::ClearSlider(measureSlider);
    }
}

void CTransportBar::UpdateButtons()
{
    // The buttons take the states of the transport commands.
    for (CChkBit* button : {stopButton, playButton, recordButton, panicButton, rewindButton, endButton}) {
        // Disabled and unchecked are the values used if the query leaves them alone.
        bool enabled = false;
        int check = 0;
        QueryCommand(button->GetDlgCtrlID(), enabled, check);
        if (button->isEnabled() != enabled)
            button->setEnabled(enabled);
        // Any nonzero state is folded to 1, so a state of 2 shows as checked and is not set again
        // on each update.
        if (button->GetCheck() != (check ? 1 : 0))
            button->SetCheck(check ? 1 : 0);
    }
}

void CTransportBar::SetSliderRange(CSeq* song)
{
    sliderMeasures = NowControls::SetSliderRange(measureSlider, song);
}

void CTransportBar::ShowNow(int32_t time, CSeq* song)
{
    NowControls::ShowNow(mbtField, smpteField, measureSlider, sliderMeasures, time, song);
}

bool CTransportBar::OnCommand(int id, int code, QWidget*)
{
    switch (id) {
    case kMbtId:
        if (code == CFakeEdit::kClicked)
            NowControls::EditNow(this, mbtField, false, 1);
        // Other notifications of the field count as handled too, and go no further.
        return true;
    case kSmpteId:
        if (code == CFakeEdit::kClicked)
            NowControls::EditNow(this, smpteField, true, 1);
        return true;
    case kEditTimeCommand:
        // The command opens whichever field matches the time format the user has chosen.
        if (DisplayTimeMBT)
            NowControls::EditNow(this, mbtField, false, 1);
        else
            NowControls::EditNow(this, smpteField, true, 1);
        return true;
    case kMeterKeyId:
        // A click that arrives after the transport has started is swallowed without opening
        // anything.
        if (IsTransportStopped())
            PostAppCommand(kMeterKeyChangeCommand);
        return true;
    default:
        break;
    }
    // The transport buttons go on to the frame's transport commands.
    if (GetButton(id)) {
        if (code == CChkBit::kClicked)
            RunAppCommand(id);
        return true;
    }
    return false;
}

bool CTransportBar::OnCtlColorEdit(QWidget*, COLORREF& text, COLORREF& background)
{
    text = RGB(0, 255, 255);
    background = RGB(0, 0, 0);
    return true;
}

void CTransportBar::OnSliderScroll(int code)
{
    CSeq* song = GetWorkingSong();
    if (!song || !IsTransportStopped())
        return;
    // While actionTriggered is being sent, QSlider has updated sliderPosition but not yet value,
    // so the position is the one to read.
    if (!NowControls::ScrollNow(song, code, measureSlider->sliderPosition()))
        return;
    // The slider takes focus on a click; this hands the keyboard back. Now is then shown at once
    // instead of at the next refresh.
    FocusMainWindow();
    ShowNow(song->GetNow(), song);
}

void CTransportBar::DrawMeterKey(CDC& dc, const CRect& rect)
{
    dc.FillSolidRect(rect, GetSysColor(COLOR_BTNFACE));
    DrawButtonEdge(dc, rect, false);
    // Counts every paint, including those with no song, for GetMeterKeyPaints.
    ++m_meterKeyPaints;
    CSeq* song = GetWorkingSong();
    CMeterKeyMap* map = song ? song->GetMeterKeyMap() : nullptr;
    // Without a song or map, the button is left as a blank face with its edge.
    if (!map)
        return;
    CRect inner = rect;
    inner.DeflateRect(2, 2);
    // Reads the map afresh at paint time, so the drawing does not depend on m_shownMeterKey.
    DrawMeterKeyStaff(dc, inner, map->GetEntry(map->IndexAtTick(song->GetNow())));
}
