// The Position toolbar: go to From and Thru, Now as measure:beat:tick and as SMPTE in fields
// edited in place, and a slider over the song's measures that moves Now while stopped.
#pragma once

#include "app/bars/ValueBar.h"

#include <cstdint>

class CSeq;
class QSlider;

class CToolBarNow : public CValueBar {
public:
    CToolBarNow(const QString& caption, int controlId, QWidget* parent);
    ~CToolBarNow() override;

    bool Create() override;
    void UpdateControls() override;
    bool OnCommand(int id, int code, QWidget* ctrl) override;
    bool OnCtlColorEdit(QWidget* edit, COLORREF& text, COLORREF& background) override;

    void ShowNow(int32_t time, CSeq* song);
    // A scroll code of the slider (NowControls::EScroll).
    void OnSliderScroll(int code);
    CFakeEdit* GetMbtField() const { return mbtField; }
    CFakeEdit* GetSmpteField() const { return smpteField; }
    QSlider* GetSlider() const { return measureSlider; }
    int GetSliderMeasures() const { return sliderMeasures; }

private:
    CFakeEdit* mbtField = nullptr;
    CFakeEdit* smpteField = nullptr;
    QSlider* measureSlider = nullptr;
    int32_t sliderMeasures = 0;
};
