// What the Position toolbar and the large transport bar share: Now shown in a measure:beat:tick
// field, an SMPTE field and a measure slider, Now edited in place, and the slider's steps moving
// Now by beats, measures or to the measure under the thumb.
#pragma once

#include <cstdint>

class CFakeEdit;
class CSeq;
class QSlider;
class QWidget;

namespace NowControls {

// The slider's scroll codes.
enum EScroll {
    kLineLeft = 0, kLineRight = 1, kPageLeft = 2, kPageRight = 3, kThumbPosition = 4, kThumbTrack = 5, kTop = 6,
    kBottom = 7, kEndScroll = 8,
};

// The code of a slider action (QAbstractSlider::SliderAction); -1 for none.
int ScrollCodeOfAction(int action);
// The measures the slider spans: the measure of the song's last event, at least 2.
int SliderMeasureCount(CSeq* song);
// Range 1 to count + 1 when it differs; answers the count.
int SetSliderRange(QSlider* slider, CSeq* song);
// Moves Now for a scroll code (thumb: the slider's measure); false for codes that do nothing.
bool ScrollNow(CSeq* song, int code, int thumbMeasure);
// The texts of Now in both fields (each written only when it differs) and the thumb at the
// measure of the time, at most sliderMeasures.
void ShowNow(CFakeEdit* mbtField, CFakeEdit* smpteField, QSlider* slider, int sliderMeasures, int32_t time,
             CSeq* song);
// Without a song: the slider at 0 with range 0 to 0.
void ClearSlider(QSlider* slider);
// Edits Now in place in one of the fields; an accepted time becomes Now, playback paused.
void EditNow(QWidget* bar, CFakeEdit* field, bool smpte, int spinMode);

} // namespace NowControls
