// The large transport bar: a floating panel laid out in dialog units with Now as measure:beat:tick
// and SMPTE (edited in place), a slider over the song's measures, six picture buttons that send
// the transport commands, and the meter and key at Now on a small staff.
#pragma once

#include "app/bars/FlatBar.h"
#include "song/MeterKeyMap.h"
#include "ui/FakeEdit.h"
#include "ui/OurToolTipCtrl.h"

#include <cstdint>

class CChkBit;
class CSeq;
class QSlider;

class CTransportBar : public CFlatBar, public IEditColorTarget {
public:
    enum { kMbtId = 1502, kSmpteId = 1503, kSliderId = 1504, kMeterKeyId = 1505 };

    CTransportBar(const QString& caption, int controlId, QWidget* parent);
    ~CTransportBar() override;

    // Builds the panel; false when a part cannot be made.
    bool Create();
    void UpdateButtons() override;
    void UpdateControls() override;
    bool OnCommand(int id, int code, QWidget* ctrl) override;
    bool OnCtlColorEdit(QWidget* edit, COLORREF& text, COLORREF& background) override;

    void ShowNow(int32_t time, CSeq* song);
    void SetSliderRange(CSeq* song);
    // A scroll code of the slider (NowControls::EScroll).
    void OnSliderScroll(int code);
    // Paints the Meter/Key button's face.
    void DrawMeterKey(class CDC& dc, const struct CRect& rect);

    CFakeEdit* GetMbtField() const { return mbtField; }
    CFakeEdit* GetSmpteField() const { return smpteField; }
    QSlider* GetSlider() const { return measureSlider; }
    CChkBit* GetButton(int commandId) const;
    QWidget* GetButtonWidget(int commandId) const;
    QWidget* GetMeterKeyButton() const { return m_meterKey; }
    QWidget* GetPanel() const { return m_panel; }
    int GetSliderMeasures() const { return sliderMeasures; }
    int GetMeterKeyPaints() const { return m_meterKeyPaints; }
    const COurToolTipCtrl& GetToolTips() const { return m_toolTips; }
    // Dialog units of the panel's font in pixels.
    static int DluX(int x);
    static int DluY(int y);

private:
    CFakeEdit* mbtField = nullptr;
    CFakeEdit* smpteField = nullptr;
    CChkBit* stopButton = nullptr;
    CChkBit* playButton = nullptr;
    CChkBit* recordButton = nullptr;
    CChkBit* panicButton = nullptr;
    CChkBit* rewindButton = nullptr;
    CChkBit* endButton = nullptr;
    QSlider* measureSlider = nullptr;
    int32_t sliderMeasures = 0;
    COurToolTipCtrl m_toolTips;
    QWidget* m_panel = nullptr;
    QWidget* m_meterKey = nullptr;
    MeterKeyEntry m_shownMeterKey;
    int m_meterKeyPaints = 0;
};
