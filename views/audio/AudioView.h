// The audio view: the picked tracks of a song as rows of audio clips under a sample-based ruler,
// with the label strip at the left, the pane of clip boxes, two scroll bars with a size box, the
// zoom buttons, the lasso button and the two zoom faders. The children keep no state: they hand
// their mouse to the view, which holds the axes, the rows, the hit state and the drags: the clips'
// waveforms and names, their volume and pan envelopes edited node by node (AudioViewEnvelopes.cpp).
#pragma once

#include "platform/ui/Wnd.h"
#include "editing/PulseMarks.h"
#include "views/audio/AudioAxis.h"
#include "views/audio/AudioRows.h"
#include "views/timeline/MouseAutoRepeat.h"
#include "views/audio/AudioViewLayout.h"
#include "views/audio/AudioViewMetrics.h"
#include "views/base/CmdTarget.h"
#include "views/base/View.h"
#include "views/audio/PictureCache.h"
#include "views/timeline/PendingPictures.h"
#include "views/timeline/SnapGrid.h"

#include <QCursor>
#include <QPointer>
#include <QRect>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAudioLabelWnd;
class CAudioTool;
class CCommand;
class CAudEvent;
class CAutomationTrack;
class CEvent;
class CStream;
class CAudioPaneWnd;
class CAudioRulerWnd;
class CAudioViewFrame;
class CChkBit;
class COurToolTipCtrl;
class CSeq;
class CZoomFader;
class QPainter;
class QScrollBar;

class CAudioView : public CView, public CCmdTarget, public ICommandTarget, public IPulseMarks {
public:
    // Children by id.
    enum { kRulerId = 1, kLabelId = 2, kVScrollId = 4, kHScrollId = 5, kPaneId = 6, kSizeBoxId = 8 };
    // Time display formats.
    enum { kFormatMbt = 0, kFormatSmpte = 1, kFormatSamples = 2 };
    // Where a forwarded mouse message came from.
    enum { kSourceNone = 0, kSourceRuler = 1, kSourceLabel = 2, kSourcePane = 3 };
    // Tool kinds.
    enum { kToolSelect = 9, kToolScissors = 10, kToolLine = 11, kToolScrub = 12 };
    // The named cursors.
    enum ECursor {
        kCursorTabletop, kCursorDragMove, kCursorDragCopy, kCursorMoveClip, kCursorLassoZoom, kCursorMarkerDrag,
        kCursorMarkerCopy, kCursorMarkerMove, kCursorFourWay, kCursorLeftRight, kCursorUpDown, kCursorSizeVertical,
        kCursorSizeHorizontal, kCursorPencil, kCursorScrub, kCursorCount
    };
    static constexpr int kStrNotWave = 16602, kStrImportFailed = 16885, kStrOutOfMemory = 17146;

    explicit CAudioView(CTunemillDoc* doc, QWidget* parent = nullptr);
    ~CAudioView() override;

    // The program-wide active audio view.
    static CAudioView* GetActive();

    void SetFrame(CAudioViewFrame* frame) { m_frame = frame; }
    CAudioViewFrame* GetFrame() const { return m_frame; }
    CSeq* GetSong() const;
    CAudioPaneWnd* GetPane() const { return m_pane; }
    CAudioRulerWnd* GetRuler() const { return m_ruler; }
    CAudioLabelWnd* GetLabels() const { return m_labels; }
    QScrollBar* GetHScrollBar() const { return m_hScroll; }
    QScrollBar* GetVScrollBar() const { return m_vScroll; }
    QWidget* GetControl(int id) const;
    CZoomFader* GetHorizontalFader() const { return m_hFader; }
    CZoomFader* GetVerticalFader() const { return m_vFader; }
    const QCursor& GetCursor(ECursor which) const { return m_cursors[which]; }

    // Axes and rows.
    CAudioAxis& Horizontal() { return m_h; }
    CAudioAxis& Vertical() { return m_v; }
    const CAudioRows& Rows() const { return m_rows; }
    std::map<int, CTrack*>& PickedTracks() { return m_rows.Picked(); }
    CSnapGrid& GetSnapGrid() { return m_snap; }
    int GetTimeFormat() const { return m_timeFormat; }
    void SetTimeFormat(int format);
    int GetFocusRow() const { return m_focusRow; }
    int GetCurrentRow() const { return m_focusRow; }
    int64_t GetNowSamples() const { return m_now; }
    int GetToolKind() const { return m_toolKind; }
    // The tool commands' work: the tool of the kind made, attached and made current (nothing for
    // the current kind; the current tool stays when the new one cannot attach); kinds 10, 11
    // and 12 by their own, any other the select tool.
    bool SelectToolByKind(int kind);
    CAudioTool* GetTool() const { return m_tool.get(); }
    // While the scrub tool plays, Now follows what is heard rather than the ruler's mouse.
    bool IsScrubbing() const { return m_scrubbing; }
    void SetScrubbing(bool on) { m_scrubbing = on; }
    bool IsLassoActive() const { return m_lassoActive; }
    // The lasso's axes: 0 both, 1 rows only, 2 time only.
    int GetLassoMode() const { return m_lassoMode; }
    void SetLassoMode(int mode) { m_lassoMode = mode; }
    // "Snap by anchor": a dragged clip's anchor lands on the grid.
    bool GetSnapByAnchor() const { return m_snapByAnchor != 0; }
    // The tool's one timer: OnTimer(id) once after ms, unless killed or started again first.
    void StartToolTimer(int id, int ms);
    void KillToolTimer();
    // The MK_ flags (and Alt) of the buttons and keys held now.
    static unsigned CurrentMouseFlags();
    int GetMouseSource() const { return m_mouseSource; }
    void SetMouseSource(int source) { m_mouseSource = source; }
    bool RowsNeedRebuild() const { return m_needRebuild; }
    // "Audio View"/"PanEnvelopeRightOnTop": a pan envelope's right side at the top of the clip.
    bool IsPanRightOnTop() const { return m_panRightOnTop; }

    // The pulses the timing extraction found, as {sample, level} pairs: a mark at each sample in the
    // pane's top strip, drawn over the picture until hidden.
    void ShowPulseMarks(const std::vector<int64_t>& pairs) override;
    void HidePulseMarks() override;
    bool ArePulseMarksShown() const { return m_pulsesShown; }
    int PulseStripHeight() const;
    const SAudioHit& GetHit() const { return m_hit; }
    int NameLineHeight() const { return m_mHeight + 4; }

    // Clip envelopes. A hit is 0 none, 1 a node, 2 a segment; a drag the same.
    enum { kEnvelopeNone = 0, kEnvelopeNode = 1, kEnvelopeSegment = 2 };
    // The undo names of the envelope edits.
    enum {
        kStrMoveAutomation = 17365, kStrCreateEnvelope = 17366, kStrDeleteEnvelope = 17367, kStrDeleteNode = 17368,
        kStrAddNode = 17369, kStrModifyEnvelope = 17370, kStrClearAll = 17371, kStrResetNode = 17373
    };
    // The clip menu's texts of Create Volume and Create Pan.
    enum { kStrDeleteVolume = 33212, kStrDeletePan = 33213, kStrCreateVolume = 33214, kStrCreatePan = 33215 };
    bool AreVolumeEnvelopesShown() const { return m_showVolume; }
    bool ArePanEnvelopesShown() const { return m_showPan; }
    int GetEnvelopeDrag() const { return m_envDrag; }
    bool IsEnvelopeDragStarted() const { return m_envStarted; }
    bool IsTimeOnly() const { return m_timeOnly; }
    bool IsValueOnly() const { return m_valueOnly; }
    // The hit the envelope drag or command works on.
    const SAudioHit& GetEnvelopeHit() const { return m_envHit; }
    // The copy of the clip's event the current envelope edit changes; null outside an edit.
    const CEvent* GetEnvelopeEditCopy() const { return m_editCopy.get(); }
    // The edit copy of the envelope hit's clip; false when its event cannot be read.
    bool BeginEnvelopeEdit();
    // With commit the copy replaces the clip's event as one undo step named by the string id;
    // either way the copy is freed. True when a change was committed.
    bool EndEnvelopeEdit(bool commit, int undoNameId);
    // The event's envelope, made when absent with one node at the clip's start at the default.
    static CAutomationTrack* GetOrCreateEnvelope(CAudEvent* event, uint32_t id);
    // The envelope under the pointer (sample, row units) in a clip starting at clipStart with the
    // rectangle given: 0, 1 or 2, with the identifier and node in hit.
    int HitTestEnvelopes(int64_t sample, int64_t clipStart, int64_t units, const CAudEvent* event,
                         const SAudRect& rect, SAudioHit& hit) const;
    // One envelope over a clip box; inverted for the edit copy.
    void DrawEnvelope(QPainter& p, const CAutomationTrack& envelope, uint32_t id, const QRect& box, int64_t clipStart,
                      int64_t duration, bool redPen, bool inverted);
    // The drag steps, in pane pixels.
    void MoveNode(int x, int y);
    void StartSegmentDrag(int x, int y);
    void MoveSegment(int x, int y);
    // The pane rectangle the pointer is held in while the hit node is dragged from the point; it
    // sets the node's allowed samples.
    QRect NodeDragRect(QPoint at);
    // The envelope commands on the envelope hit; each is one undo step or none.
    bool AddNodeAt(int x, int y);
    bool ResetNode();
    bool SetNodeCurve(int kind);
    bool DeleteNode();
    bool ClearAllNodes();
    bool DeleteEnvelope();
    bool ShowNodeProperties();
    // Create Volume / Create Pan of the clip menu on the clip under the mouse: made, or destroyed
    // when there.
    bool ToggleEnvelope(uint32_t id);
    // Menu 561 on a node, 560 on a segment, at a pane point.
    void ShowEnvelopeMenu(QPoint at);

    // Rows: -1 all. Tells the frame, the extents, the scroll bars and the zoom controls.
    bool RebuildRows(int track);
    // All rows at once when minimised, else at the pane's next paint.
    void RequestRebuild();
    // The margin the extent keeps beyond the audio: 8 ruler text widths at the zoom.
    int64_t ExtentMargin() const;
    int RowOfTrack(int number) const { return m_rows.RowOfTrack(number); }
    // With envelopes, the envelope under the point too.
    bool HitTestClip(int x, int y, bool envelopes = true);
    int32_t SnapTicks(int64_t position, int kind) const;
    int64_t SnapSamples(int64_t position, int kind) const;

    // Zoom and centring.
    bool ZoomHorizontal(bool in, int anchor, bool shift);
    bool ZoomVertical(bool in, bool keepCurrentRow, bool shift);
    void CentreHorizontal(int64_t value, bool redraw);
    void CentreVertical(int64_t value, bool redraw);
    void PushZoomHistory();
    bool PopZoomHistory();
    size_t ZoomHistorySize() const { return m_zoomHistory.size(); }
    // Scrolls one line towards a point outside the pane and brings the point in. After a move
    // that scrolled, while the drag lasts and the button is held, the move comes again after
    // 100 ms, so that holding the mouse outside keeps scrolling.
    bool AutoScrollAt(int& x, int& y);
    void SetNowAtPixel(int x, bool snap);
    // The draw-line tool's preview on the waveform of a row: columns in [from, to) scaled by the
    // level at their sample (16384 unchanged), from level to level + change.
    void SetLinePreview(int row, int64_t from, int64_t to, int64_t level, int64_t change);
    void ClearLinePreview() { m_preview.from = -1; }
    struct SLinePreview {
        int row = -1;
        int64_t from = -1, to = -1, level = 0, change = 0;
    };
    const SLinePreview& GetLinePreview() const { return m_preview; }
    // Now at a sample, as it is (a zero crossing, say).
    void SetNowSamples(int64_t sample);
    // The lasso's zooms: the pane shows the samples or the rows (units) given, centred on them.
    void ZoomToRange(int64_t from, int64_t to);
    void ZoomToRows(int64_t top, int64_t bottom);
    // A zoom button's command (with its history and the faders).
    void RunZoomButton(int id) { OnZoomButton(id, false); }
    void SnapRange(int64_t& from, int64_t& to) const;
    // The selection's rows, the ruler and the labels repainted.
    void InvalidateSelection() { InvalidateRowsOfSelection(); }
    void ShowStatusText(const QString& text) { ShowStatus(text); }
    void SyncFocusRow();
    void MoveNowLine(int64_t time, bool inSamples);

    bool IsTrackSelectedNumber(int number) const;
    // Executes a command on the document's selection and hands it to the undo history when it
    // was performed and can be undone; otherwise it is deleted.
    void RunCommand(CCommand* command);
    // The ruler's marker strip by mouse (AudioViewRuler.cpp): the drag's states.
    enum {
        kRulerIdle = 0, kRulerMarkerPressed = 1, kRulerMarkerDragged = 2, kRulerLoopPressed = 3, kRulerLoopDragged = 4,
        kRulerPunchPressed = 5, kRulerPunchDragged = 6
    };
    void OnRulerLButtonDown(int x, int y, unsigned flags);
    void OnRulerMouseMove(int x, int y, unsigned flags);
    void OnRulerLButtonUp(int x, int y, unsigned flags);
    bool IsRulerDragging() const { return m_rulerDrag != 0; }
    int GetRulerDrag() const { return m_rulerDrag; }
    // The drag line's pane x; -1 when none shows.
    int GetRulerDragLine() const { return m_rulerLineX; }
    // What lies under a strip point: a marker's index (-1 none); a loop or punch end (1 start or
    // in, 2 end or out, 0 none).
    int HitMarker(int x, int y) const;
    int HitLoop(int x, int y) const;
    int HitPunch(int x, int y) const;
    // [from, thru] becomes the loop's (punch's) region when it holds the tick strictly inside and
    // lies within [from, thru]; true when it did.
    bool NarrowToLoop(int32_t tick, int32_t& from, int32_t& thru) const;
    bool NarrowToPunch(int32_t tick, int32_t& from, int32_t& thru) const;
    // The region a click at the tick selects; false when none (the click beeps).
    bool RulerRegion(int32_t tick, int32_t& from, int32_t& thru) const;
    // The drop of a drag: the loop end at a sample, the punch end at a tick, the pressed marker
    // copied (or a new one) or moved to a tick; each as the ruler's own edits are.
    void SetLoopPoint(int64_t sample);
    void SetPunchPoint(int32_t tick);
    // The loop's ticks and the audio document's loop samples, together, with playback paused
    // around them when the song has audio; switchOn turns looping on.
    void StoreLoop(int32_t from, int32_t thru, int64_t fromSample, int64_t thruSample, bool switchOn);
    // From = Now (from) or Thru = Now at the view's Now in samples; the shown tracks' events are
    // selected first when the range is not empty.
    void SelectToNow(bool from);
    // The loop becomes the selection's range (nothing while recording).
    void SetLoopPointsFromSelection();
    void AddMarker(int32_t tick);
    void MoveMarker(int32_t tick);
    bool DeleteMarker(int index);

    // The status text of the mouse at (x, y) of the source window.
    QString StatusText(int x, int y) const;
    const QString& GetStatus() const { return m_status; }
    QString FormatTime(int64_t sample) const;

    // Mouse and keys as the children forward them, in their own coordinates.
    void OnLButtonDown(unsigned flags, int x, int y);
    void OnLButtonUp(unsigned flags, int x, int y);
    void OnLButtonDblClk(unsigned flags, int x, int y);
    void OnRButtonDown(unsigned flags, int x, int y);
    void OnPaneMouseMove(unsigned flags, int x, int y);
    void OnCancelMode();
    bool HandleKeyDown(int key, Qt::KeyboardModifiers mods, bool autoRepeat);
    bool HandleKeyUp(int key, bool autoRepeat);
    void OnHScroll(int code, int pos);
    void OnVScroll(int code, int pos);
    // Wave files dropped at a pane point; false when nothing was imported.
    bool OnDropFiles(const std::vector<std::string>& paths, int x, int y);

    // Painting the pane: row -1 all rows in the rectangle.
    void DrawPane(QPainter& p, const QRect& update, int row);
    void DrawClipName(QPainter& p, const SAudViewClip& clip, const QRect& box, bool selected, int64_t selFrom,
                      int64_t selTo);
    void DrawPulseMarks(QPainter& p);
    // One clip's box and waveform between the visible samples a and b.
    struct SClipDraw {
        SAudViewClip clip;
        int row = 0;
        QRect box;
        bool selected = false;
        int64_t selFrom = 0, selTo = 0;
    };
    void DrawClip(QPainter& p, const SClipDraw& r, int64_t a, int64_t b);
    // Its shown envelopes over it: the edit copy's, inverted, for the clip being edited.
    void DrawClipEnvelopes(QPainter& p, const SClipDraw& r, int64_t a, int64_t b);
    void FillClipBusy(QPainter& p, const QRect& box);
    CPictureCache& GetPictureCache() { return m_cache; }
    CPendingPictures& GetPendingPictures() { return m_pending; }
    // One tick of the pending pictures' timer (the view's timer runs it).
    void PollPendingPictures();
    void EditClipName();
    void ShowClipMenu(int x, int y);
    // The properties dialog of the clip under the mouse (the last hit test's), applied as one
    // undoable change; a change that leaves the clip in place repaints only the clip.
    void ShowAudioEventProperties();

    // Layout record.
    SAudioViewLayout MakeLayout() const;
    bool ApplyLayout(const SAudioViewLayout& layout, bool keepTracks);

    // CView
    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, int hint, intptr_t arg) override;
    // CCmdTarget: the view's own commands.
    bool OnCmdMsg(int id, CCmdUI* ui) override;
    // ICommandTarget: the zoom buttons, the lasso and the faders.
    bool OnCommand(int id, int code, QWidget* ctrl) override;

    // The axes' windows (one adapter per axis).
    class CAxisWindows;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    bool event(QEvent* e) override;

private:
    void CreateChildren();
    void LayoutChildren();
    void UpdateAxesAfterRebuild();
    void ShowStatus(const QString& text);
    void InvalidateRowsOfSelection();
    void OnZoomButton(int id, bool shift);
    void UpdateZoomButtons();
    void PickTracks();
    // A row's records made again from its track without repainting it.
    void RefreshRow(int track);

    CAudioViewFrame* m_frame = nullptr;
    int m_focusRow = 0;
    CAudioRulerWnd* m_ruler = nullptr;
    CAudioLabelWnd* m_labels = nullptr;
    CAudioPaneWnd* m_pane = nullptr;
    QScrollBar* m_hScroll = nullptr;
    QScrollBar* m_vScroll = nullptr;
    QWidget* m_sizeBox = nullptr;
    std::unique_ptr<COurToolTipCtrl> m_toolTips;
    std::vector<CChkBit*> m_buttons;
    CZoomFader* m_hFader = nullptr;
    CZoomFader* m_vFader = nullptr;
    std::unique_ptr<CAxisWindows> m_hWindows, m_vWindows;
    CAudioAxis m_h, m_v;
    std::vector<SAudioZoomState> m_zoomHistory;
    int m_timeFormat = 0;
    CAudioRows m_rows;
    CSnapGrid m_snap;
    int m_snapByAnchor = 1;
    int64_t m_now = -1;
    int m_sampleRate = 44100;
    bool m_needRebuild = false;
    bool m_painting = false;
    SAudioHit m_hit;
    int m_mWidth = 8, m_mHeight = 12;
    std::vector<QCursor> m_cursors;
    int m_mouseSource = kSourceNone;
    bool m_lassoKeyHeld = false;
    bool m_lassoByKey = false;
    bool m_showVolume = true;
    bool m_showPan = true;
    bool m_panRightOnTop = false;
    CPictureCache m_cache;
    CPendingPictures m_pending{this};
    std::vector<int64_t> m_pulses;
    bool m_pulsesShown = false;
    bool m_leftDown = false;
    bool m_lassoActive = false;
    int m_lassoMode = 0;
    SLinePreview m_preview;
    int m_toolTimer = 0;       // Qt's id
    // A drag's move that scrolled sent again to the window it came through (the pointer's last
    // place in it, and that window's source).
    CMouseAutoRepeat m_autoRepeat;
    int m_lastMoveSource = 0;
    int m_toolTimerId = 0;     // the tool's
    int m_lassoSavedTool = kToolSelect;
    int m_toolKind = kToolSelect;
    bool m_scrubbing = false;
    std::unique_ptr<CAudioTool> m_tool;
    QPoint m_press;
    QPoint m_lastMouse;
    bool m_initialised = false;
    int m_rulerDrag = 0;
    int m_rulerMarker = -1;    // the pressed marker, -1 for a new one
    int m_rulerEnd = 0;        // the loop or punch end dragged
    int m_rulerPressX = 0, m_rulerX = 0;
    int m_rulerLineX = -1;
    void ShowRulerDragLine(int x);
    void EndRulerDrag();
    QString m_status;

    // Envelope drags and edits.
    void OnEnvelopeMouseMove(unsigned flags, int x, int y);
    void EndEnvelopeDrag(int x, int y);
    void CancelEnvelopeDrag();
    // The envelope area of the hit clip: its box less 2 pixels at the bottom.
    void EnvelopeArea(const SAudioHit& hit, int& top, int& bottom) const;
    void InvalidateEnvelopeClip();
    // The envelope of the edit copy for the hit; null outside an edit.
    CAutomationTrack* EditEnvelope(bool create);
    QString EnvelopeStatusText(int x, int y) const;
    int m_envDrag = kEnvelopeNone;
    bool m_envStarted = false;
    bool m_envDecisionPending = false;
    bool m_timeOnly = false;
    bool m_valueOnly = false;
    int64_t m_nodeMin = 0, m_nodeMax = 0;
    int m_segAbove = 0, m_segBelow = 0;
    bool m_segLeftHigher = true;
    QRect m_pointerClip;
    bool m_pointerClipped = false;
    SAudioHit m_envHit;
    std::unique_ptr<CEvent> m_editCopy;
};
