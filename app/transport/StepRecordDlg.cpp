/*
 * Runs a modal dialog that enters notes step by step into a clip while the recorder listens on
 * another thread. Begin must succeed before the dialog opens: it makes the clip, and a track if
 * needed, and starts the recorder. Each finished step is queued to the dialog's event loop, where
 * OnStepComplete moves the time on through the beats and rests of the pattern. Changes of time or
 * lengths reach the recorder through SendParams. Keep hands the clip to an undo action, while the
 * other ways out destroy it together with a track made for it.
 */
#include "app/transport/StepRecordDlg.h"

#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "editing/dialogs/BuddyLabel.h"
#include "editing/UndoStepRecording.h"
#include "engine/Engine.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "ui/ActiveSong.h"
#include "ui/SinglePropDlg.h"
#include "props/PropInt.h"

#include <QAbstractSlider>
#include <QEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

const char* const kTableTexts[] = {"&Whole", "&Half", "&Quarter", "&4: Triplet Quarter", "&Eighth",
                                   "&8: Triplet Eighth", "&Sixteenth", "&6: Triplet Sixteenth",
                                   "&Thirty-second", "&3: Triplet Thirty-second"};

// Digits show the position counted from 1, keeping the last digit: index 0 gives '1', index 8 '9',
// index 9 '0' and index 10 '1' again.
char BeatDigit(int index)
{
    return char('0' + (index + 1) % 10);
}

QPushButton* Button(QWidget* dialog, int id)
{
    return qobject_cast<QPushButton*>(GetDlgItem(dialog, id));
}

} // namespace

// Lengths are whole ticks and fractions are dropped, before the dot is applied as well: at 100
// ticks per quarter a triplet eighth is 33, dotted 49. At 120, a triplet quarter is 80 and a
// dotted quarter 180. Values outside the table give 0, so callers handle "other" and "follow step"
// first.
int32_t CStepRecordDlg::TableLength(int value, int ppq, bool dotted)
{
    int32_t length = 0;
    switch (value) {
    case tvWhole: length = 4 * ppq; break;
    case tvHalf: length = 2 * ppq; break;
    case tvQuarter: length = ppq; break;
    case tvTripletQuarter: length = 2 * ppq / 3; break;
    case tvEighth: length = ppq / 2; break;
    case tvTripletEighth: length = ppq / 3; break;
    case tvSixteenth: length = ppq / 4; break;
    case tvTripletSixteenth: length = ppq / 6; break;
    case tvThirtySecond: length = ppq / 8; break;
    case tvTripletThirtySecond: length = ppq / 12; break;
    default: return 0;
    }
    return dotted ? length * 3 / 2 : length;
}

// Turns typed text into rests ('.') and beats, where a beat becomes the digit of its position
// whatever character was typed: "x.r5" becomes "1..4". The result holds at least one beat, which
// the walks in OnStepComplete and OnDelete need in order to stop.
std::string CStepRecordDlg::NormalizePattern(const std::string& text)
{
    std::string out = text.substr(0, kMaxPattern);
    bool beat = false;
    for (size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        if (c == '.' || c == ' ' || c == 'R' || c == 'r') {
            out[i] = '.';
        } else {
            out[i] = BeatDigit(int(i));
            beat = true;
        }
    }
    // Rests alone get a beat appended, so "..." becomes "...4", and an empty text becomes "1".
    if (!beat) {
        // Within the length limit the last rest becomes the beat.
        if (out.size() >= size_t(kMaxPattern))
            out.back() = BeatDigit(int(out.size()) - 1);
        else
            out += BeatDigit(int(out.size()));
    }
    return out;
}

CStepRecordDlg::CStepRecordDlg(CTunemillDoc* doc, CEngine* engine, QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_doc(doc), m_engine(engine), m_song(doc ? doc->GetSong() : nullptr)
{
    setWindowTitle(QStringLiteral("Step Record"));
    AddStatic(kTrackLabelId, QString(), CRect(10, 8, 420, 26));

    AddStatic(0, QStringLiteral("Step Size"), CRect(10, 34, 200, 52));
    // A radio's id is the first id plus its value. ReadChoices and FocusStepRadio compute ids the
    // same way, so the ids must stay consecutive.
    for (int v = 0; v < 10; ++v)
        AddRadio(kFirstStepId + v, QString::fromUtf8(kTableTexts[v]), CRect(14, 54 + 22 * v, 214, 74 + 22 * v), v == 0);
    AddRadio(kFirstStepId + tvOther, QString(), CRect(14, 274, 34, 294), false);
    AddButton(kStepOtherId, QStringLiteral("&Other..."), CRect(36, 272, 116, 296));
    AddStatic(kStepOtherTextId, QString(), CRect(122, 276, 214, 294));

    AddStatic(0, QStringLiteral("Duration"), CRect(230, 34, 420, 52));
    for (int v = 0; v < 10; ++v)
        AddRadio(kFirstDurationId + v, QString::fromUtf8(kTableTexts[v]), CRect(234, 54 + 22 * v, 434, 74 + 22 * v), v == 0);
    AddRadio(kFirstDurationId + tvOther, QString(), CRect(234, 274, 254, 294), false);
    AddRadio(kFollowStepId, QStringLiteral("&Follow Step Size"), CRect(234, 298, 434, 318), false);
    AddButton(kDurationOtherId, QStringLiteral("Othe&r..."), CRect(256, 272, 336, 296));
    AddStatic(kDurationOtherTextId, QString(), CRect(342, 276, 434, 294));

    AddCheckBox(kDottedId, QStringLiteral("&.  (Dotted)"), CRect(14, 300, 214, 320));
    AddCheckBox(kAutoAdvanceId, QStringLiteral("Auto Ad&vance"), CRect(14, 324, 214, 344));

    m_timeEdit = AddEdit(kTimeId, CRect(64, 352, 180, 374));
    AddBuddyLabel(this, QStringLiteral("T&ime:"), CRect(10, 356, 60, 374), m_timeEdit);
    m_scroll = new QScrollBar(Qt::Horizontal, this);
    SetDlgCtrlID(m_scroll, kScrollId);
    m_scroll->setGeometry(188, 354, 246, 18);
    m_scroll->setPageStep(1);

    m_patternEdit = AddEdit(kPatternId, CRect(64, 382, 434, 404));
    AddBuddyLabel(this, QStringLiteral("&Pattern:"), CRect(10, 386, 60, 404), m_patternEdit);
    m_patternEdit->setMaxLength(kMaxPattern);
    m_patternEdit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The right button toggles beats in eventFilter, so no menu may open on it.
    m_patternEdit->setContextMenuPolicy(Qt::NoContextMenu);

    AddButton(IDOK, QStringLiteral("Keep"), CRect(450, 10, 530, 34));
    AddButton(IDCANCEL, QStringLiteral("Close"), CRect(450, 40, 530, 64), true);
    AddButton(ID_HELP, QStringLiteral("Help"), CRect(450, 70, 530, 94));
    AddButton(kDeleteId, QStringLiteral("&Delete"), CRect(450, 120, 530, 144));
    AddButton(kAdvanceId, QStringLiteral("&Advance"), CRect(450, 150, 530, 174));
    SetClientSize(540, 416);

    BindProperty(kFirstStepId, &m_stepSize);
    BindProperty(kDottedId, &m_dotted);
    BindProperty(kFirstDurationId, &m_duration);
    BindProperty(kAutoAdvanceId, &m_autoAdvance);
    BindProperty(kTimeId, &m_time);

    // Parsing works on a copy, so half-typed text leaves m_time as it was. ChangeTime is told not
    // to show the time, which would rewrite the text under the user's cursor.
    connect(m_timeEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        CPropMBT parsed = m_time;
        if (parsed.Parse(text.toUtf8().constData(), m_song))
            ChangeTime(parsed.m_value, false);
    });
    connect(m_patternEdit, &QLineEdit::textEdited, this, [this](const QString& text) { OnPatternEdited(text); });
    // When Qt emits this signal, sliderPosition already reflects the action while value does not,
    // hence the position is what gets passed on.
    connect(m_scroll, &QAbstractSlider::actionTriggered, this, [this](int action) { OnScroll(action, m_scroll->sliderPosition()); });
    m_patternEdit->installEventFilter(this);
}

CStepRecordDlg::~CStepRecordDlg()
{
    // A dialog that goes without Keep or Close leaves nothing behind.
    if (m_recording)
        StopAndDiscard();
    // OnDestroy clears the flag when it restores the song, so this covers only a dialog that never
    // got there.
    if (m_activeSongSet)
        SetActiveSong(m_previousActiveSong);
}

// Prepares everything the recorder needs and starts it. On failure it takes back what it made, so
// the caller can simply give up.
bool CStepRecordDlg::Begin()
{
    if (!m_doc || !m_song)
        return false;
    m_trackNumber = std::max(m_doc->GetCurrentTrack(), 0);
    // Kept as it was for Finish to put back, whereas the dialog's own time starts at 0 or later.
    m_nowBefore = m_song->GetNow();
    m_time.m_value = std::max(m_nowBefore, 0);
    m_prevTime = m_time.m_value;
    CTrack* track = m_song->GetTrack(m_trackNumber);
    // A non-null m_createdTrack marks the track as made here. It decides whether discarding
    // removes the track and is reported to the undo action.
    if (!track)
        track = m_createdTrack = CTrack::Create(m_song, m_trackNumber);
    // Listed at once, so what is entered shows while the dialog is open.
    if (track)
        m_clip = CStream::Create(track, 0, true);
    // The callback may outlive the dialog; a QPointer turns null when its object is deleted.
    QPointer<CStepRecordDlg> self(this);
    if (m_clip && m_engine)
        m_recording = m_engine->StartStepRecording(m_clip, [self](uint32_t message) {
            if (message != CStepRecorder::kStepComplete)
                return;
            // From the input thread: the dialog learns of the step in its own event loop.
            QMetaObject::invokeMethod(self.data(), [self] { if (self) self->OnStepComplete(); }, Qt::QueuedConnection);
        });
    if (!m_recording) {
        // The clip goes first because it sits on the track that may be destroyed next.
        if (m_clip)
            CStream::Destroy(m_clip);
        m_clip = nullptr;
        if (m_createdTrack)
            CTrack::Destroy(m_createdTrack);
        m_createdTrack = nullptr;
        ::WarningMessageText(QStringLiteral("Out of memory."));
        return false;
    }
    m_doc->NotifyViews(nullptr, hintTrackReplaced, m_trackNumber);
    SendParams();
    return true;
}

int CStepRecordDlg::Run()
{
    if (!Begin())
        return IDCANCEL;
    return DoModal();
}

bool CStepRecordDlg::OnInitDialog()
{
    // The time edit shows measure:beat:tick of this song while the dialog is open.
    m_previousActiveSong = GetActiveSong();
    SetActiveSong(m_song);
    m_activeSongSet = true;
    CGenDialog::OnInitDialog();
    QString label = QString::number(m_trackNumber + 1) + QStringLiteral(" - ");
    if (CTrack* track = m_song ? m_song->GetTrack(m_trackNumber) : nullptr)
        label += QString::fromUtf8(track->GetName());
    if (QWidget* w = GetDlgItem(this, kTrackLabelId))
        static_cast<QLabel*>(w)->setText(label);
    // The values do not change here; the call fills the two labels that show them.
    SetCustomValues(m_customStep, m_customDuration);
    // Until a step arrives there is nothing to keep or delete, so Close is the default button.
    // OnStepComplete swaps the roles at the first step.
    Button(this, kDeleteId)->setEnabled(false);
    QPushButton* keep = Button(this, IDOK);
    keep->setEnabled(false);
    keep->setDefault(false);
    Button(this, IDCANCEL)->setText(QStringLiteral("Close"));
    Button(this, IDCANCEL)->setDefault(true);
    const CMeterKeyMap* map = m_song ? m_song->GetMeterKeyMap() : nullptr;
    // The range runs one measure past the song's end: an end in measure 8 gives 1 to 9. Very short
    // songs count as two measures, giving 1 to 3.
    int endMeasure = map ? map->MeasureAt(m_song->GetEndTime()) : 1;
    if (endMeasure <= 1)
        endMeasure = 2;
    m_scroll->setRange(1, endMeasure + 1);
    m_scroll->setValue(std::min(endMeasure, map ? map->MeasureAt(m_time.m_value) : 1));
    UpdateEnabling();
    // With the filter on every child, the Ctrl keys work wherever the focus is. The pattern edit
    // has it already, but Qt keeps a filter only once per object.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    return true;
}

// A step is at least 1 tick, so advancing always moves, while a duration may be 0. Passing 0 and
// 40000, for example, stores 1 and 32767.
void CStepRecordDlg::SetCustomValues(int32_t step, int32_t duration)
{
    m_customStep = std::clamp(step, 1, 32767);
    m_customDuration = std::clamp(duration, 0, 32767);
    if (auto* text = qobject_cast<QLabel*>(GetDlgItem(this, kStepOtherTextId)))
        text->setText(QString::number(m_customStep));
    if (auto* text = qobject_cast<QLabel*>(GetDlgItem(this, kDurationOtherTextId)))
        text->setText(QString::number(m_customDuration));
}

int32_t CStepRecordDlg::GetStepLength() const
{
    const int v = m_stepSize.GetValue();
    // A custom length is taken as entered, and the dot applies only to table values.
    if (v == tvOther)
        return m_customStep;
    return TableLength(v, m_song ? m_song->GetTimebase() : 120, m_dotted.m_value != 0);
}

int32_t CStepRecordDlg::GetNoteDuration() const
{
    const int v = m_duration.GetValue();
    if (v == tvOther)
        return m_customDuration;
    // Follows the step in full, with its custom ticks or its dot.
    if (v == tvFollowStep)
        return GetStepLength();
    return TableLength(v, m_song ? m_song->GetTimebase() : 120, m_dotted.m_value != 0);
}

// Copies the buttons' state into the properties from which the lengths are computed. A group with
// no checked radio keeps its former value.
void CStepRecordDlg::ReadChoices()
{
    if (!IsInitialized())
        return;
    for (int v = 0; v <= tvOther; ++v)
        if (GetButtonCheck(GetDlgItem(this, kFirstStepId + v)) == BST_CHECKED)
            m_stepSize.SetValue(ETimeValue(v));
    // The follow radio has an id of its own outside the consecutive run, so it is mapped by hand.
    for (int v = 0; v <= tvFollowStep; ++v)
        if (GetButtonCheck(GetDlgItem(this, v == tvFollowStep ? kFollowStepId : kFirstDurationId + v)) == BST_CHECKED)
            m_duration.SetValue(ETimeValue(v));
    m_dotted.m_value = GetButtonCheck(GetDlgItem(this, kDottedId)) == BST_CHECKED;
    m_autoAdvance.m_value = GetButtonCheck(GetDlgItem(this, kAutoAdvanceId)) == BST_CHECKED;
}

// Must run after each change of time, lengths or auto advance, or the recorder would go on with
// the old values. An advance of 0 stands for auto advance being off.
void CStepRecordDlg::SendParams()
{
    if (m_engine)
        m_engine->StepRecordInput(m_time.m_value, GetNoteDuration(), 0, m_autoAdvance.m_value ? GetStepLength() : 0);
}

void CStepRecordDlg::UpdateEnabling()
{
    const bool other = m_stepSize.GetValue() == tvOther || m_duration.GetValue() == tvOther;
    // The check itself is left alone, so it is still set when the box is enabled again.
    if (QWidget* dotted = GetDlgItem(this, kDottedId))
        dotted->setEnabled(!other);
}

void CStepRecordDlg::ShowTime()
{
    if (!IsInitialized())
        return;
    std::string text;
    m_time.Format(text, m_song);
    // setText does not emit textEdited, so the handler that parses typed times is not called back.
    m_timeEdit->setText(QString::fromStdString(text));
}

void CStepRecordDlg::UpdateScrollPos()
{
    const CMeterKeyMap* map = m_song ? m_song->GetMeterKeyMap() : nullptr;
    if (map && IsInitialized())
        m_scroll->setSliderPosition(map->MeasureAt(m_time.m_value));
}

// The common path for changes of the entry time: it updates the edit, the song's current time, the
// scroll bar and the recorder together. It also ends the chance to delete the last step, so a
// caller that wants Delete available must enable it afterwards.
void CStepRecordDlg::ChangeTime(int32_t time, bool show)
{
    time = std::max(time, 0);
    m_time.m_value = time;
    if (show)
        ShowTime();
    if (m_song)
        m_song->SetNow(time);
    UpdateScrollPos();
    // Going from 480 back to 240 means later events may precede earlier ones in the clip. The flag
    // stays set until OnOK, which then sorts.
    if (time < m_prevTime)
        m_movedBack = true;
    m_prevTime = time;
    SendParams();
    if (QWidget* del = GetDlgItem(this, kDeleteId)) {
        // The focus moves before the button is disabled, because Qt would otherwise pass it on to
        // a control of its own choice.
        if (del->hasFocus())
            FocusStepRadio();
        del->setEnabled(false);
    }
}

void CStepRecordDlg::SelectPatternChar()
{
    if (IsInitialized() && !m_pattern.empty())
        m_patternEdit->setSelection(m_patternPos, 1);
}

void CStepRecordDlg::FocusStepRadio()
{
    // The pattern keeps its position when a step, not the user, takes the focus out of it.
    m_movingFocus = true;
    if (QWidget* radio = GetDlgItem(this, kFirstStepId + m_stepSize.GetValue()))
        radio->setFocus();
    m_movingFocus = false;
}

// Runs in the dialog's thread once per finished step. It moves time and pattern on, then notes
// which events the step added so that OnDelete can remove them.
void CStepRecordDlg::OnStepComplete()
{
    // A queued notice can still arrive after recording has stopped.
    if (!m_recording)
        return;
    if (!m_stepSeen) {
        m_stepSeen = true;
        QPushButton* keep = Button(this, IDOK);
        keep->setEnabled(true);
        keep->setDefault(true);
        QPushButton* close = Button(this, IDCANCEL);
        close->setText(QStringLiteral("Cancel"));
        close->setDefault(false);
    }
    if (m_autoAdvance.m_value) {
        const int32_t step = GetStepLength();
        // The sum is kept in 64 bits and capped, so a late time plus a long step cannot overflow.
        int64_t time = m_time.m_value;
        const int length = int(m_pattern.size());
        // At most one round of the pattern: it always holds a beat.
        for (int n = 0; n <= length; ++n) {
            // Rests are skipped but still take time. With pattern "1.3", position 0 and a step of
            // 120, the walk passes the rest at 1 and stops at the beat at 2, 240 ticks later.
            // Without a pattern the body runs once.
            if (length > 0)
                m_patternPos = (m_patternPos + 1) % length;
            time = std::min<int64_t>(time + step, std::numeric_limits<int32_t>::max());
            if (!IsRest(m_patternPos))
                break;
        }
        // Has to come before Delete is enabled at the end, since ChangeTime disables it.
        ChangeTime(int32_t(time));
        SelectPatternChar();
    }
    // Every completed step begins where the one before ended, with or without auto advance, so
    // that Delete removes only the last one.
    m_lastStepFirst = m_stepEnd;
    FocusStepRadio();
    {
        CStepRecorder* recorder = m_engine ? m_engine->GetStepRecorder() : nullptr;
        if (recorder) {
            // The recorder works on this clip from the input thread, so the count is read under
            // its lock.
            CCritSecLock lock(recorder->GetLock());
            m_stepEnd = m_clip->GetEventCount();
        } else {
            m_stepEnd = m_clip->GetEventCount();
        }
    }
    if (QWidget* del = GetDlgItem(this, kDeleteId))
        del->setEnabled(true);
}

// Takes back the last step by cutting the clip's tail, which relies on events staying in the order
// they were entered; the dialog sorts only in OnOK. With auto advance on, time and pattern walk
// back too.
void CStepRecordDlg::OnDelete()
{
    if (!m_clip)
        return;
    {
        CStepRecorder* recorder = m_engine ? m_engine->GetStepRecorder() : nullptr;
        // Locks only if there is a recorder, and releases at the end of this block, before the
        // views and controls are updated.
        std::optional<CCritSecLock> lock;
        if (recorder)
            lock.emplace(recorder->GetLock());
        const int count = m_clip->GetEventCount();
        if (m_lastStepFirst < count)
            m_clip->DeleteEvents(m_lastStepFirst, count - m_lastStepFirst);
    }
    // The next step then begins where the deleted one did.
    m_stepEnd = m_lastStepFirst;
    if (m_autoAdvance.m_value) {
        const int32_t step = GetStepLength();
        int32_t time = m_time.m_value;
        const int length = int(m_pattern.size());
        for (int n = 0; n <= length; ++n) {
            // Adding length - 1 steps back without going negative. With "1.3" at position 2, time
            // 240 and step 120, it passes the rest at 1 and ends on position 0 at time 0.
            if (length > 0)
                m_patternPos = (m_patternPos + length - 1) % length;
            // A time shorter than the step stays put instead of dropping below 0.
            if (time >= step)
                time -= step;
            if (!IsRest(m_patternPos))
                break;
        }
        ChangeTime(time);
        SelectPatternChar();
    }
    // ChangeTime has already done this if auto advance is on; without it, the button must be
    // disabled here, as the step is gone.
    if (QWidget* del = GetDlgItem(this, kDeleteId)) {
        if (del->hasFocus())
            FocusStepRadio();
        del->setEnabled(false);
    }
    if (m_doc)
        m_doc->NotifyViews(nullptr, hintTrackReplaced, m_trackNumber);
}

// Moves by exactly one step and leaves the pattern position alone, rests included.
void CStepRecordDlg::OnAdvance()
{
    const int64_t time = int64_t(m_time.m_value) + GetStepLength();
    ChangeTime(int32_t(std::min<int64_t>(time, std::numeric_limits<int32_t>::max())));
}

// Translates scroll actions into times: single steps use the step size, pages go to measure
// starts. The position matters only when the thumb is dragged, where it is a measure number
// counted from 1.
void CStepRecordDlg::OnScroll(int action, int position)
{
    const CMeterKeyMap* map = m_song ? m_song->GetMeterKeyMap() : nullptr;
    if (!map)
        return;
    const int32_t step = GetStepLength();
    const int32_t time = m_time.m_value;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        // A step that would go below 0 is ignored rather than shortened.
        if (time >= step)
            ChangeTime(time - step);
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        // Likewise, a step that would reach the largest 32-bit time is dropped, with the sum taken
        // in 64 bits so the test itself cannot overflow.
        if (int64_t(time) + step != std::numeric_limits<int32_t>::max() && int64_t(time) + step < std::numeric_limits<int32_t>::max())
            ChangeTime(time + step);
        break;
    case QAbstractSlider::SliderPageStepSub:
        ChangeTime(map->PrevMeasureStart(time));
        break;
    case QAbstractSlider::SliderPageStepAdd:
        ChangeTime(map->NextMeasureStart(time));
        break;
    case QAbstractSlider::SliderMove:
        ChangeTime(map->MBTToTicks(position, 1, 0));
        break;
    case QAbstractSlider::SliderToMinimum:
        ChangeTime(0);
        break;
    case QAbstractSlider::SliderToMaximum:
        // m_song is not null here, because the map was obtained from it.
        ChangeTime(m_song->GetEndTime());
        break;
    default:
        return;
    }
    // The thumb shows the measure of the time, whatever the action asked.
    UpdateScrollPos();
}

// Returns whether the key was handled. The position passed is 0 because none of these four actions
// reads it.
bool CStepRecordDlg::OnCtrlKey(int key)
{
    switch (key) {
    case Qt::Key_PageUp: OnScroll(QAbstractSlider::SliderPageStepSub, 0); return true;
    case Qt::Key_PageDown: OnScroll(QAbstractSlider::SliderPageStepAdd, 0); return true;
    case Qt::Key_Home: OnScroll(QAbstractSlider::SliderToMinimum, 0); return true;
    case Qt::Key_End: OnScroll(QAbstractSlider::SliderToMaximum, 0); return true;
    default: return false;
    }
}

// A new pattern starts again at its first character. The edit is rewritten only if its text
// differs, and the cursor is put back because setText moves it to the end.
void CStepRecordDlg::SetPattern(const std::string& pattern)
{
    m_pattern = pattern;
    m_patternPos = 0;
    if (m_patternEdit && m_patternEdit->text().toStdString() != m_pattern) {
        const int cursor = m_patternEdit->cursorPosition();
        m_patternEdit->setText(QString::fromStdString(m_pattern));
        m_patternEdit->setCursorPosition(std::min(cursor, int(m_pattern.size())));
    }
}

void CStepRecordDlg::OnPatternEdited(const QString& text)
{
    const std::string raw = text.toStdString();
    // Emptied: no pattern, every step a beat.
    SetPattern(raw.empty() ? std::string() : NormalizePattern(raw));
}

// A click on a character swaps beat and rest; a click past the end appends a beat unless the
// pattern is full. "1.3" toggled at 1 becomes "123". Toggling the only beat of "1" gives ".2", as
// normalizing adds a beat again.
void CStepRecordDlg::TogglePatternAt(int index)
{
    std::string pattern = m_pattern;
    if (index < 0)
        return;
    if (index >= int(pattern.size())) {
        if (int(pattern.size()) >= kMaxPattern)
            return;
        pattern += BeatDigit(int(pattern.size()));
    } else {
        pattern[index] = pattern[index] == '.' ? BeatDigit(index) : '.';
    }
    SetPattern(NormalizePattern(pattern));
}

// Serves two purposes: the pattern edit's right clicks and focus changes, and the Ctrl navigation
// keys for all children.
bool CStepRecordDlg::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_patternEdit) {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
            auto* mouse = static_cast<QMouseEvent*>(e);
            if (mouse->button() == Qt::RightButton) {
                const int index = e->type() == QEvent::MouseButtonPress ? m_patternEdit->cursorPositionAt(mouse->position().toPoint())
                                                                        : m_patternEdit->cursorPosition();
                TogglePatternAt(index);
                // Consumed, so the line edit does not react to the right button as well.
                return true;
            }
        } else if (e->type() == QEvent::FocusOut && !m_movingFocus) {
            // When the user leaves the edit, the pattern restarts at its first character;
            // FocusStepRadio raises m_movingFocus to prevent this.
            m_patternPos = 0;
            SelectPatternChar();
        }
    }
    // Accepting ShortcutOverride makes Qt deliver the combination as a key press instead of
    // matching it to a shortcut. Both events pass through here, so the action runs only on
    // KeyPress.
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        const auto mods = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
        const int k = key->key();
        if (mods == Qt::ControlModifier && (k == Qt::Key_PageUp || k == Qt::Key_PageDown || k == Qt::Key_Home || k == Qt::Key_End)) {
            e->accept();
            if (e->type() == QEvent::KeyPress)
                OnCtrlKey(k);
            return true;
        }
    }
    return CGenDialog::eventFilter(watched, e);
}

bool CStepRecordDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    // A double-clicked radio would close the dialog as OK does elsewhere; here it only chooses.
    if (code == BN_DOUBLECLICKED)
        return true;
    if (code == BN_CLICKED) {
        switch (id) {
        case kDeleteId:
            OnDelete();
            return true;
        case kAdvanceId:
            OnAdvance();
            return true;
        case kStepOtherId:
        case kDurationOtherId: {
            const bool step = id == kStepOtherId;
            // The lower limits match SetCustomValues: 1 tick for a step, 0 for a duration.
            CPropInt value(step ? m_customStep : m_customDuration, step ? 1 : 0, 32767);
            CSinglePropDlg prompt(&value, step ? QStringLiteral("Other Step Size") : QStringLiteral("Other Duration"),
                                  QStringLiteral("Ticks:"), 0, this);
            if (prompt.DoModal() == IDOK) {
                SetCustomValues(step ? value.m_value : m_customStep, step ? m_customDuration : value.m_value);
                // Checked only after the prompt was confirmed, so cancelling leaves the former
                // choice. Either way the code below reads the buttons again.
                SetButtonCheck(GetDlgItem(this, (step ? kFirstStepId : kFirstDurationId) + tvOther), BST_CHECKED);
            }
            break;
        }
        default:
            if (id == IDOK || id == IDCANCEL || id == ID_HELP)
                return CGenDialog::OnCommand(id, code, ctrl);
            break;
        }
        // Any other control: the lengths follow the choices.
        ReadChoices();
        // Both calls work from the properties ReadChoices has just set, so they have to follow it.
        UpdateEnabling();
        SendParams();
        return true;
    }
    return CGenDialog::OnCommand(id, code, ctrl);
}

void CStepRecordDlg::OnDestroy()
{
    CGenDialog::OnDestroy();
    if (m_activeSongSet)
        SetActiveSong(m_previousActiveSong);
    // Keeps the destructor from restoring the previous song a second time.
    m_activeSongSet = false;
}

// Stops the recorder before destroying the clip it writes to, then removes the track made for it.
// Pointers are cleared along the way, so calling it again, or after OnOK gave the clip away, does
// nothing more.
void CStepRecordDlg::StopAndDiscard()
{
    if (m_recording)
        m_engine->StopStepRecording();
    m_recording = false;
    if (m_clip)
        CStream::Destroy(m_clip);
    m_clip = nullptr;
    if (m_createdTrack) {
        if (m_doc)
            m_doc->NotifyViews(nullptr, hintTrackLeaving, m_trackNumber);
        CTrack::Destroy(m_createdTrack);
    }
    m_createdTrack = nullptr;
}

// ChangeTime moved the song's current time during entry; this puts back the one from before. If
// the track was discarded there is nothing to refresh.
void CStepRecordDlg::Finish()
{
    if (m_song)
        m_song->SetNow(m_nowBefore);
    if (m_doc && m_song && m_song->GetTrack(m_trackNumber))
        m_doc->NotifyViews(nullptr, hintTrackReplaced, m_trackNumber);
}

void CStepRecordDlg::OnOK()
{
    // Enter or a double-clicked radio asks for Keep before any step was entered: not yet.
    QPushButton* keep = Button(this, IDOK);
    if (keep && !keep->isEnabled())
        return;
    if (!UpdateData(true))
        return;
    // The recorder has to be stopped before the clip is counted, sorted and handed over.
    if (m_recording)
        m_engine->StopStepRecording();
    m_recording = false;
    if (m_clip && m_clip->GetEventCount() > 0) {
        // Needed only if the time went backwards, since steps entered after that lie before
        // earlier ones in time.
        if (m_movedBack)
            m_clip->Sort();
        // A null from the nothrow new and a refused Push take the same failure path.
        auto* action = new (std::nothrow) CUndoStepRecording(m_doc, m_clip, m_createdTrack != nullptr);
        if (action && m_doc->GetUndoHistory().Push(action)) {
            // The undo action has the clip and track now; clearing the pointers keeps
            // StopAndDiscard from destroying them.
            m_clip = nullptr;
            m_createdTrack = nullptr;
            m_doc->SetModifiedFlag(true);
        } else {
            // Never undone, the action holds nothing: the clip is still ours to destroy below.
            delete action;
            ::WarningMessageText(QStringLiteral("Out of memory."));
        }
    }
    // What was not handed to the undo step goes, with a track made for it.
    StopAndDiscard();
    Finish();
    EndDialog(IDOK);
}

// Drops every step entered. The base class comes last, after the song and views are back in order.
void CStepRecordDlg::OnCancel()
{
    StopAndDiscard();
    Finish();
    CGenDialog::OnCancel();
}
