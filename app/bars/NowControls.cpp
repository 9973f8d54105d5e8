/*
 * Links a song's Now to two text fields and a measure slider, in both directions. ShowNow writes
 * the time out and touches only what differs, so it can run often. Slider actions go the other
 * way: ScrollCodeOfAction turns them into scroll codes, and ScrollNow moves the song by them.
 * SetSliderRange supplies the measure count that ShowNow takes as its limit for the thumb.
 */
#include "app/bars/NowControls.h"

#include "app/bars/FieldEditInPlace.h"
#include "app/bars/WorkingSong.h"
#include "engine/PlayPauseGuard.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "ui/CellPropEditCtrl.h"
#include "ui/FakeEdit.h"
#include "props/PropHMSF.h"
#include "props/PropMBT.h"

#include <QLineEdit>
#include <QAbstractSlider>
#include <QSlider>

#include <algorithm>
#include <string>

namespace NowControls {

int ScrollCodeOfAction(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return kLineLeft;
    case QAbstractSlider::SliderSingleStepAdd: return kLineRight;
    case QAbstractSlider::SliderPageStepSub: return kPageLeft;
    case QAbstractSlider::SliderPageStepAdd: return kPageRight;
    case QAbstractSlider::SliderMove: return kThumbTrack;
    case QAbstractSlider::SliderToMinimum: return kTop;
    case QAbstractSlider::SliderToMaximum: return kBottom;
    // Actions without a scroll code give -1, which ScrollNow answers with false and no move.
    default: return -1;
    }
}

int SliderMeasureCount(CSeq* song)
{
    CMeterKeyMap* map = song ? song->GetMeterKeyMap() : nullptr;
    if (!map)
        return 2;
    const int measure = map->MeasureAt(song->GetLastEventTime());
    // The floor of 2 also covers a missing song or meter map, so an empty song still gets a slider
    // with room to move.
    return measure > 1 ? measure : 2;
}

int SetSliderRange(QSlider* slider, CSeq* song)
{
    const int count = SliderMeasureCount(song);
    // The range ends one measure past the count: a last event in measure 12 gives 1 to 13. It is
    // set only when it differs, which spares the slider needless change signals.
    if (slider->minimum() != 1 || slider->maximum() != count + 1)
        slider->setRange(1, count + 1);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    return count;
}

bool ScrollNow(CSeq* song, int code, int thumbMeasure)
{
    CMeterKeyMap* map = song ? song->GetMeterKeyMap() : nullptr;
    if (!map)
        return false;
    const int now = song->GetNow();
    switch (code) {
    case kLineLeft: song->SetNow(map->PrevBeatStart(now)); break;
    case kLineRight: song->SetNow(map->NextBeatStart(now)); break;
    case kPageLeft: song->SetNow(map->PrevMeasureStart(now)); break;
    case kPageRight: song->SetNow(map->NextMeasureStart(now)); break;
    // The slider's value is itself a measure number, so the thumb goes to beat 1, tick 0 of that
    // measure.
    case kThumbTrack: song->SetNow(map->MBTToTicks(thumbMeasure, 1, 0)); break;
    case kTop: song->Rewind(); break;
    case kBottom: song->SetNow(song->GetLastEventTime()); break;
    default: return false;
    }
    return true;
}

void ShowNow(CFakeEdit* mbtField, CFakeEdit* smpteField, QSlider* slider, int sliderMeasures, int32_t time,
             CSeq* song)
{
    if (!song)
        return;
    std::string text;
    CPropMBT(time, 0, 0x7FFFFFFF).Format(text, song);
    QString shown = QString::fromStdString(text);
    if (mbtField->GetWindowText() != shown)
        mbtField->SetWindowText(shown);
    text.clear();
    CPropHMSF(time, 0, 0x7FFFFFFF).Format(text, song);
    shown = QString::fromStdString(text);
    if (smpteField->GetWindowText() != shown)
        smpteField->SetWindowText(shown);
    if (slider && song->GetMeterKeyMap()) {
        // Times past the counted measures hold the thumb at the last one, although the range
        // reaches one further.
        const int position = std::min(sliderMeasures, song->GetMeterKeyMap()->MeasureAt(time));
        if (slider->value() != position) {
            // Signals are blocked so that following Now does not look like a move of the slider to
            // its listeners. The earlier blocking state is put back, in case the caller had
            // already blocked it.
            const bool blocked = slider->blockSignals(true);
            slider->setValue(position);
            slider->blockSignals(blocked);
        }
    }
}

void ClearSlider(QSlider* slider)
{
    // A minimum of 0 never matches the 1 that SetSliderRange wants, so the proper range returns
    // with the next song.
    if (slider->minimum() != 0 || slider->maximum() != 0 || slider->value() != 0) {
        slider->setRange(0, 0);
        slider->setValue(0);
    }
}

void EditNow(QWidget* bar, CFakeEdit* field, bool smpte, int spinMode)
{
    CSeq* song = GetWorkingSong();
    if (!song)
        return;
    CPropMBT mbt(song->GetNow(), 0, 0x7FFFFFFF);
    CPropHMSF hmsf(song->GetNow(), 0, 0x7FFFFFFF);
    CProperty* prop = smpte ? static_cast<CProperty*>(&hmsf) : &mbt;
    CCellPropEditCtrl editor(song, prop);
    // The working song is compared again because it may have changed during the edit; the typed
    // time is then dropped and the old pointer is not used.
    if (!EditFieldInPlace(bar, field, editor, spinMode, nullptr) || GetWorkingSong() != song)
        return;
    // The guard lives to the end of the function, so it spans the change of Now.
    CPlayPauseGuard guard(GetWorkingEngine(), bar, song);
    song->SetNow(smpte ? hmsf.m_value : mbt.m_value);
}

} // namespace NowControls
