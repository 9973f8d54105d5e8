// The note pane of the piano roll: the notes of one track as bars on a grid of key rows (down) and
// time (across), the beat, measure and key lines, the Now line and the notes being recorded. It
// scrolls by keys and by time with its row and column, answers its keys and context menu, keeps
// the track's note names and drum mode, and hands the mouse to its current note tool, for which
// it offers hit testing, note rectangles, the position texts and the undoable note changes.
// What a tool drags (bands, rectangles, the dragged note, the scrub line) is state the pane
// paints last with an inverting composition, repainting only the old and new places.
#pragma once

#include "views/base/CmdTarget.h"
#include "views/base/View.h"
#include "views/timeline/RecordedNotes.h"
#include "views/timeline/MouseAutoRepeat.h"
#include "views/timeline/TimePane.h"
#include "views/timeline/TimeZoom.h"
#include "ui/SplitterWnd.h"
#include "song/Event.h"

#include <QImage>
#include <QRect>
#include <cstdint>
#include <memory>
#include <vector>

class CNameList;
class CNoteTool;
class CPianoRollLabelView;
class CPianoRollViewFrame;
class CSeq;
class CSnapGrid;
class CStream;
class CTimeRulerView;
class CTrack;
class CTrkEvtSelection;
class CTunemillDoc;
class QPainter;

class CPianoRollView : public CView, public CCmdTarget, public IScrollPane, public ITimePane {
public:
    enum ETool { kToolSelect = 5, kToolDraw = 6, kToolErase = 7, kToolScrub = 8, kToolLine = 9 };
    static constexpr int kDefaultScanBack = 256;  // quarter notes
    static constexpr int kStrOutOfMemory = 17146;
    static constexpr int kStrNoteBeyondClip = 17241;
    static constexpr int kStrMidiPlugInRoot = 17338;

    // What HitTest found: zone 0 none, 1 the front third (front half in drum mode), 2 the middle
    // third (back half), 3 the last third; the clip and index of the note, the time under x.
    struct SHit {
        int zone = 0;
        CStream* clip = nullptr;
        int index = -1;
        int32_t time = 0;
    };
    // The drag feedback, painted inverted over the pane.
    struct SFeedback {
        enum EKind { kNone, kBand, kLassoBand, kDragRect, kNoteImage, kLine, kKeyBand };
        EKind kind = kNone;
        QRect rect;       // band, rectangle or the image's place
        int axes = 0;     // lasso axes
        QImage image;     // the dragged note
    };

    explicit CPianoRollView(CTunemillDoc* doc, QWidget* parent = nullptr);
    ~CPianoRollView() override;

    void SetFrame(CPianoRollViewFrame* frame) { m_frame = frame; }
    CPianoRollViewFrame* GetFrame() const { return m_frame; }
    void SetRuler(CTimeRulerView* ruler) { m_ruler = ruler; }
    CTimeRulerView* GetRuler() const { return m_ruler; }
    CPianoRollLabelView* GetLabelPane() const;
    CSeq* GetSong() const;
    CTrkEvtSelection* GetSelection() const;

    // The track shown; none after it went away.
    CTrack* GetTrack() const { return m_track; }
    int GetTrackNumber() const { return m_trackNumber; }
    // Shows the song's track of that number (none when the song has none); the frame's SetTrack
    // repaints and retitles.
    void SetTrack(CTrack* track);

    // Geometry.
    static int LineHeight();
    int RowHeight() const;
    int VisibleRows() const { return height() / RowHeight(); }
    int GetTopKey() const { return m_topKey; }
    void SetTopKey(int key);
    // The top key is the user's (or a stored state's) from now on.
    void KeepTopKey() { m_autoTopKey = false; }
    // Key under y: top - y / R clamped to 0..127.
    int KeyAtY(int y) const;
    int32_t TicksToPixels(int32_t ticks) const;
    int32_t PixelsToTicks(int32_t pixels) const;
    int XOfTime(int32_t t) const;
    int32_t TimeAtX(int x) const;
    int32_t GetLeftTime() const { return m_left; }
    int32_t GetNowTime() const { return m_now; }
    int32_t RightTime() const { return TimeAtX(width()); }
    int GetTicksPerQuarter() const { return m_tpq; }
    int GetScanBack() const { return m_scanBack; }
    void SetScanBack(int quarters) { m_scanBack = quarters > 0 ? quarters : kDefaultScanBack; }
    // Where scans for notes still sounding at the left edge start.
    int32_t ScanFrom() const;
    // Ticks per quarter / 8 in drum mode or below it, else the duration.
    int DisplayDuration(int duration) const;
    bool IsDrumMode() const { return m_drumMode; }
    void SetDrumMode(bool on);
    CNameList* GetNoteNames() const { return m_noteNames; }
    bool GetUseInstrumentNames() const { return m_useInstrumentNames; }

    SHit HitTest(int x, int y) const;
    QRect NoteRect(CStream* clip, int index) const;
    void InvalidateNote(CStream* clip, int index);
    void InvalidateSelectedNotes();
    // Removes the note under the point undoably; false when none was there or it failed.
    bool EraseAt(int x, int y);
    // Replaces the note undoably, keeping it selected; the new index through newIndex.
    bool ModifyNote(CStream* clip, int index, const CEvent& event, int* newIndex);
    // Inserts a new note undoably into the track's clip nearest its time (a new clip when the track
    // has none); refused with a message when the time lies beyond what that clip can hold.
    bool InsertNote(const CEvent& event);
    void ShowPosition(int32_t t, int key, bool force = false);
    void ShowDuration(bool show, int duration);
    // Note names and drum mode from the instrument of the track's port and channel at t.
    void UpdateNoteNames(int32_t t, bool reset, bool* namesChanged = nullptr, bool* drumChanged = nullptr);
    int TopKeyForTrack() const;
    void UpdateScrollBar();
    // A warning box (through the application when there is one).
    void Warn(int stringId);

    // New notes of the draw tool.
    int GetDrawDuration() const { return m_drawDuration; }
    int GetDrawVelocity() const { return m_drawVelocity; }
    int GetDrawChannel() const { return m_drawChannel; }
    void TakeDrawDefaults(const CEvent& note);
    void SetDrawDuration(int ticks) { m_drawDuration = ticks; }

    // The tool.
    CNoteTool* GetTool() const { return m_tool.get(); }
    int GetToolNumber() const;
    void SelectToolNumber(int number);
    bool IsLassoMode() const { return m_lassoMode; }
    void SetLassoMode(bool on) { m_lassoMode = on; }
    int GetLassoAxes() const { return m_lassoAxes; }
    void SetLassoAxes(int axes) { m_lassoAxes = axes; }
    bool IsLassoByKey() const { return m_lassoByKey; }
    bool IsButtonDown() const { return m_buttonDown; }
    bool GetHideNotes() const { return m_hideNotes; }
    // One note left out of the painting (the draw tool's dragged original); null clip for none.
    void SetHiddenNote(CStream* clip, int index);
    // While the button is held after an auto-scroll: a mouse move at the pointer's last place
    // again in 100 ms.
    void RepeatMouseMove();
    void SetHideNotes(bool on) { m_hideNotes = on; }
    // The pane holds the mouse for a tool's gesture.
    bool HasCapture() const { return m_captured; }
    void SetCapture(bool on) { m_captured = on; }

    // Drag feedback: set, moved or cleared (kind kNone), repainting the old and new places only.
    void SetFeedback(int slot, const SFeedback& feedback);
    const SFeedback& GetFeedback(int slot) const { return m_feedback[slot]; }
    static constexpr int kFeedbackSlots = 2;

    // The splitter's scrolling of the pane's row or column; true when it scrolled.
    bool ScrollBy(int hCode, int vCode);
    // Audition: a note heard or silenced through the track's port and channel.
    void Audition(const CEvent& note, bool on);

    // The pane's picture of an area (the paint event's), for tests and the benchmarks.
    void OnDraw(QPainter& p, const QRect& clip);
    // Paints one note as the note painter does: mode 0 normal, 1 drum, 2 recording.
    static void PaintNote(QPainter& p, int mode, QRect r, bool selected);

    // CView
    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, int hint, intptr_t arg) override;
    // CCmdTarget: the tool commands and Pick Track.
    bool OnCmdMsg(int id, CCmdUI* ui) override;
    // IScrollPane: horizontal code in the low byte, vertical in the high byte (0xFF none).
    bool OnScroll(unsigned code, int pos, bool doScroll) override;
    // ITimePane
    void SetTimeOrigin(int32_t leftTime, int32_t shownNow) override;

    // State fields of the frame's record.
    void SaveStateFields(int32_t& track, int32_t& topKey, int32_t& tpq) const;
    void ApplyStateFields(int32_t track, int32_t topKey, bool forNewView);

    // Pick Track: the dialog's answer applied (a track made when the number has none).
    bool PickTrack(int number);
    // The Note Names and Drum Mode dialog for the track; true after OK.
    bool RunNoteNamesDialog();
    // The Note Properties dialog on the note; true after OK.
    bool RunNoteProperties(CStream* clip, int index);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    friend class CNoteTool;
    void InvalidateNowColumn(int32_t t);
    // Reads on in the take being recorded into the track and invalidates what grew up to `now`.
    void FollowRecording(int32_t now);
    void PaintRecordedNotes(QPainter& p, const QRect& clip);
    void CancelMode();
    void OnPickTrack();
    void PaintFeedback(QPainter& p, const SFeedback& f);

    CPianoRollViewFrame* m_frame = nullptr;
    CTimeRulerView* m_ruler = nullptr;
    CTimeZoom m_ownZoom;
    CTrack* m_track = nullptr;
    int m_trackNumber = -1;
    int32_t m_left = 0;
    int32_t m_now = 0;
    int m_tpq = 120;
    int m_scanBack = kDefaultScanBack;
    int m_topKey = 0;
    int m_drawDuration = 120;
    int m_drawVelocity = 100;
    int m_drawChannel = 0;
    std::unique_ptr<CNoteTool> m_tool;
    bool m_useInstrumentNames = true;
    CNameList* m_noteNames = nullptr;
    bool m_drumMode = false;
    bool m_hideNotes = false;
    bool m_lassoMode = false;
    int m_lassoAxes = 0;
    bool m_lassoByKey = false;
    bool m_buttonDown = false;
    bool m_captured = false;
    SFeedback m_feedback[kFeedbackSlots];
    CStream* m_hiddenClip = nullptr;
    int m_hiddenIndex = -1;
    CMouseAutoRepeat m_autoRepeat;
    CRecordedNotes m_recorded;
    // Until the user scrolls or a state is applied, the top key follows the pane's height so that
    // the track's notes show in the middle.
    bool m_autoTopKey = false;
    // The patch in effect at the last look-up of the note names.
    int m_namesBank = -2, m_namesPatch = -2;
};
