// "Step Record": notes played on the MIDI keyboard are stored one step at a time into a clip of
// the document's current track. The dialog drives the engine's step recorder (step size,
// duration, dotted, auto advance, a rhythm pattern whose rests are skipped) and, on Keep, hands
// the clip to the document as one undo step.
#pragma once

#include "ui/GenDialog.h"
#include "props/PropBool.h"
#include "props/PropEnum.h"
#include "props/PropMBT.h"

#include <cstdint>
#include <string>

class CEngine;
class CSeq;
class CStream;
class CTrack;
class CTunemillDoc;
class QLineEdit;
class QScrollBar;

class CStepRecordDlg : public CGenDialog {
public:
    static constexpr int kTemplateId = 290;
    enum ETimeValue {
        tvWhole, tvHalf, tvQuarter, tvTripletQuarter, tvEighth, tvTripletEighth, tvSixteenth,
        tvTripletSixteenth, tvThirtySecond, tvTripletThirtySecond, tvOther, tvFollowStep
    };
    enum EIds {
        kTrackLabelId = 1021, kDeleteId = 1184, kPatternId = 1255, kFirstStepId = 1387, kStepOtherId = 1398,
        kStepOtherTextId = 1399, kDottedId = 1400, kFirstDurationId = 1401, kDurationOtherId = 1412,
        kDurationOtherTextId = 1413, kFollowStepId = 1414, kAdvanceId = 1415, kAutoAdvanceId = 1416,
        kScrollId = 1417, kTimeId = 1418
    };
    static constexpr int kMaxPattern = 64;

    // engine: the one whose step recorder takes the input (null for none: Begin then fails).
    CStepRecordDlg(CTunemillDoc* doc, CEngine* engine, QWidget* parent);
    ~CStepRecordDlg() override;

    // Makes the clip (and the track when the song has none of that number) and starts the step
    // recorder; on failure undoes both, says "Out of memory." and gives false.
    bool Begin();
    // Begin, then the dialog modally; IDOK when the recording was kept.
    int Run();

    // A table length (values 0 to 9) for a timebase, dotted when asked; divisions truncate.
    static int32_t TableLength(int value, int ppq, bool dotted);
    // The pattern as shown: beats are their position's digit, blanks, 'R' and 'r' rests ('.'),
    // and a pattern without a beat gains one.
    static std::string NormalizePattern(const std::string& text);

    int32_t GetStepLength() const;
    int32_t GetNoteDuration() const;
    int32_t GetTime() const { return m_time.m_value; }
    const std::string& GetPattern() const { return m_pattern; }
    int GetPatternPos() const { return m_patternPos; }
    CStream* GetClip() const { return m_clip; }
    int GetTrackNumber() const { return m_trackNumber; }
    int32_t GetCustomStep() const { return m_customStep; }
    int32_t GetCustomDuration() const { return m_customDuration; }
    void SetCustomValues(int32_t step, int32_t duration);

    // Handlers the controls reach (tests call them as the controls would).
    void OnStepComplete();
    void OnDelete();
    void OnAdvance();
    // A scroll-bar action (QAbstractSlider::SliderAction) with the thumb position for moves.
    void OnScroll(int action, int position);
    // Ctrl with Page Up, Page Down, Home or End (Qt key codes).
    bool OnCtrlKey(int key);
    void OnPatternEdited(const QString& text);
    // A right click on the pattern at a character index (behind the end appends a beat).
    void TogglePatternAt(int index);

    // Notes of the step size and duration groups, dotted and auto advance.
    CPropEnum<ETimeValue> m_stepSize{tvQuarter, 0, 10};
    CPropEnum<ETimeValue> m_duration{tvFollowStep, 0, 11};
    CPropBool m_dotted{0};
    CPropBool m_autoAdvance{1};
    CPropMBT m_time{0, 0, INT32_MAX};

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code, QWidget* ctrl) override;
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ReadChoices();
    void SendParams();
    // Every change of the time: the edit, the song's Now, the scroll bar, the recorder.
    // The edit is rewritten unless the user is typing in it (show false).
    void ChangeTime(int32_t time, bool show = true);
    void ShowTime();
    void UpdateScrollPos();
    void UpdateEnabling();
    void SelectPatternChar();
    void FocusStepRadio();
    void SetPattern(const std::string& pattern);
    void StopAndDiscard();
    void Finish();
    bool IsRest(int pos) const { return pos >= 0 && pos < int(m_pattern.size()) && m_pattern[pos] == '.'; }

    CTunemillDoc* m_doc;
    CEngine* m_engine;
    CSeq* m_song;
    int m_trackNumber = 0;
    CStream* m_clip = nullptr;
    CTrack* m_createdTrack = nullptr;
    bool m_recording = false;
    int32_t m_nowBefore = 0;
    int32_t m_prevTime = 0;
    bool m_movedBack = false;
    std::string m_pattern;
    int m_patternPos = 0;
    int m_stepEnd = 0;
    int m_lastStepFirst = 0;
    bool m_stepSeen = false;
    int32_t m_customStep = 120;
    int32_t m_customDuration = 120;
    QLineEdit* m_patternEdit = nullptr;
    QLineEdit* m_timeEdit = nullptr;
    QScrollBar* m_scroll = nullptr;
    bool m_movingFocus = false;
    CSeq* m_previousActiveSong = nullptr;
    bool m_activeSongSet = false;
};
