// CStaffView: a song's picked tracks as staves of common notation from a left time on, as far as the
// window is wide. It owns the layout (notation), the painter over it (notation/draw) and the fonts
// of the screen, follows the document's hints and the Now time, scrolls by beat, measure and staff
// (StaffViewScroll.cpp), keeps the palette's insert values, and answers the frame's read-out.
#pragma once

#include "notation/StaffLayout.h"
#include "notation/draw/NotationFont.h"
#include "notation/draw/StaffPainter.h"
#include "ui/print/PrintJob.h"
#include "views/base/CmdTarget.h"
#include "views/base/View.h"
#include "views/timeline/RecordedNotes.h"
#include "views/staff/StaffTemplates.h"
#include "views/timeline/MouseAutoRepeat.h"
#include "views/timeline/SnapGrid.h"

#include <QImage>
#include <QRegion>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

class CCmdUI;
class CFile;
class CStaffPaletteButton;
class CStaffPrintJob;
class CStaffLayoutDlg;
class CStaffTool;
class CStaffViewFrame;
class CTrack;
class QMenu;
class QPrintPreviewDialog;
class QScrollBar;

class CStaffView : public CView, public CCmdTarget, public IStaffLayoutHost, public IPrintView {
public:
    // Private messages every staff view hears (posted by PostToStaffViews).
    enum { MsgNowTime = 0x80C8, MsgPedalDisplay = 0x80CA, MsgResolution = 0x80CB, MsgFill = 0x80CC, MsgTrim = 0x80CD };
    // The tool a view state names, and the tools' commands.
    enum { ToolSelect = 0, ToolDraw = 1, ToolErase = 2, ToolScrub = 3 };
    static constexpr int kStrOverlongMeter = 16538, kStrTiedHead = 16620, kStrOutOfMemory = 17146;

    explicit CStaffView(CTunemillDoc* doc);
    ~CStaffView() override;

    void SetFrame(CStaffViewFrame* frame) { m_frame = frame; }
    CStaffViewFrame* GetFrame() const { return m_frame; }
    // The frame's two bars; the view keeps them as its own.
    void SetScrollBars(QScrollBar* horizontal, QScrollBar* vertical);
    QScrollBar* GetHorizontalBar() const { return m_hBar; }
    QScrollBar* GetVerticalBar() const { return m_vBar; }

    CStaffDoc* GetStaffDoc() const { return m_settings; }
    CStaffLayout* GetLayout() const { return m_layout.get(); }
    CStaffPainter* GetPainter() const { return m_painter.get(); }
    CSnapGrid& GetSnapGrid() { return m_snapGrid; }
    const std::map<int, CTrack*>& GetPickedTracks() const { return m_picked; }

    // The tracks of the command become the staves; the first layout.
    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, int hint, intptr_t arg) override;
    // The private messages (MsgNowTime and the others): queued to the view.
    void PostMessage(int message, intptr_t wparam, intptr_t lparam);
    void OnMessage(int message, intptr_t wparam, intptr_t lparam);

    // Every picked track (all) or the first one.
    bool GetTracks(bool all, std::set<CTrack*>& tracks) const;
    // True when the track is shown; top and bottom of its band in client coordinates.
    bool GetTrackBand(int track, int* top = nullptr, int* bottom = nullptr) const;
    // The staves of a new set of tracks; false when they cannot be assigned.
    bool ApplyPickedTracks(const std::map<int, CTrack*>& picked);
    // Closes the frame at once; true when there was one.
    bool CloseView();

    // The layout from the measure at the left time over the client width (all tracks or one):
    // -2 nothing done, -1 all laid out, else the track.
    int Relayout(int track = -1);
    // The measure (1-based) holding the left time.
    int LeftMeasure() const;
    int32_t GetLeftTime() const { return m_leftTime; }
    int32_t GetNowTime() const { return m_nowTime; }
    int GetFirstVisibleStaff() const;

    // Scrolling (codes of the scroll bars: 0/1 line, 2/3 page, 5 thumb, 6/7 ends); true when moved.
    bool ScrollHorizontally(int code, int position);
    bool ScrollVertically(int code, int position);
    // Sets only what changed; a negative maximum counts as 0.
    static void SetScrollBar(QScrollBar* bar, int position, int maximum, int minimum);
    void UpdateHorizontalScrollBar(int measure);
    void UpdateVerticalScrollBar();

    // The point size of the notation, 7..128 (26 outside); the fonts are made again.
    void SetDisplayPointSize(int size);
    int GetDisplayPointSize() const { return m_pointSize; }

    // The tool a state names: its command runs (0 Select, 2 Erase, 3 Scrub, any other Draw).
    int GetToolKind() const;
    void SetToolKind(int kind);
    bool IsSnapOn() const { return m_snapOn; }

    // The tool commands (and Snap Properties); a tool change cancels a gesture first.
    bool OnCmdMsg(int id, CCmdUI* ui) override;
    void SelectTool(int command);
    CStaffTool* GetTool() const { return m_tool.get(); }
    // Ends the gesture of whoever holds the mouse (the view's tool): with kFlagsCancel or
    // kFlagsDelete as the button-up's flags.
    void EndMouseGesture(unsigned flags);
    // The mouse move of the tool again at the pointer (while the view holds the mouse).
    void ReplayMouseMove();
    // What lies under a client point, with the view's left measure and snap grid.
    int HitTest(QPoint pt, StaffHit& hit, bool findObjects, bool chromatic, bool snap);
    // The time at client x, snapped to the grid when asked and the grid is on.
    int32_t TimeAtX(int x, bool snap);
    // A tool's change the song did not take: said in a box; the view stays.
    void ReportFailedEdit(bool ok);
    // While scrubbing the notes sounding at the scrub time show highlighted, under the scrub line
    // (client x, INT32_MIN none).
    void SetScrubbing(bool on);
    bool IsScrubbing() const { return m_scrubbing; }
    void SetScrubLine(int x, int32_t time);
    int GetScrubLineX() const { return m_scrubX; }
    // The ruler's drag line of a marker, loop or punch drag, across the notation (INT_MIN none).
    void SetRulerLine(int x);
    int GetRulerLineX() const { return m_rulerX; }
    // The select tool's band (client coordinates; empty: none), a dotted inverted frame.
    void SetBand(const QRect& band);
    QRect GetBand() const { return m_band; }
    // The draw tool's grabbed note, painted grey (clip null: none).
    void SetDraggedEvent(CStream* clip, int index);
    // The draw tool's provisional note at a hit, in the play colour (a strip over the notation).
    void SetPreviewNote(const StaffHit& hit);
    void ClearPreviewNote();
    bool HasPreviewNote() const { return m_previewNote.has_value(); }
    // The box a symbol's preview frames at a hit of the palette's kind (client coordinates).
    QRect SymbolPreviewBox(const StaffHit& hit);
    // Half the display grid in ticks.
    int HalfGridTicks() const;
    // The draw tool's text entry: the edit box of a lyric or expression (CEvent::Lyric or
    // Expression) at client x on the track's staff, clamped into the client area; the entry's
    // fonts; the small inverted caret pointing down at the box (x INT32_MIN: none).
    QRect TextEntryBox(int kind, int track, int x);
    const QFont& GetTextFont(EStaffFont font) const { return m_fonts.text[font]; }
    void SetEntryCaret(int x, int top);
    QPoint GetEntryCaret() const { return m_entryCaret; }
    // The client x of a time's head centre, the view scrolled to it first when asked and it is
    // not shown; INT32_MIN when it is not shown.
    int32_t TimeToClientX(int32_t time, bool scroll);
    // The select tool's drag rectangle (empty: none), a 3-pixel inverted frame.
    void SetDragRect(const QRect& rect);
    QRect GetDragRect() const { return m_dragRect; }
    // A drag that scrolled goes on every 100 ms while the button stays down.
    void ArmAutoRepeat();
    // The index of the track's entry in the layout, -1 when not shown.
    int FindTrackEntry(int track) const;

    // The read-out "time" or "time  pitch (number)"; time -1 reads the mouse.
    void UpdateNoteInfo(bool snap, int32_t time, int track, int staff, int pitch);
    void ShowInsertDuration(int ticks);
    void ShowSnapValue(int ticks);
    // The snap step of a length in thirty-seconds (-1: the insert length or phase).
    int SnapForLength(int n) const;
    // The snap after a palette change or a pick-up (the grid's on/off flag stays).
    void UpdateInsertSnap();
    // A hit's note (or place) becomes the insert values: phase, length, division, tie,
    // duration, channel and velocity, and the note value the palette shows.
    void PickUpInsertValues(int hitKind, const StaffHit& hit);
    // The palette's note value for a duration: 0 thirty-second .. 10 dotted whole (odd plain,
    // even dotted from the dotted sixteenth on), as PickUpInsertValues chooses it.
    static int NoteValueForDuration(double thirtySeconds);
    // The note value was chosen from the palette (the snap follows it); a press clears it.
    bool noteValueFromPalette = true;

    // The palette (StaffViewPalette.cpp): what the draw tool inserts, and the commands of the
    // note value, dot, triplet, symbols, Fill, Trim, zoom and Snap to Grid. A disabled command
    // does nothing, from a button or a key.
    const CStaffPaletteButton* GetPaletteButton() const { return m_palette.get(); }
    int GetPaletteCommand() const;
    // The event kind the draw tool inserts (CEvent::Note while the palette holds a note value).
    int GetInsertEventKind() const;
    bool InsertsNotes() const;
    // Length, duration and snap from the palette's note value (the dot and triplet kept).
    void ApplyNoteValue();
    bool OnPaletteCommand(int id, CCmdUI* ui);
    // The command when its update handler enables it; false when disabled.
    bool RunIfEnabled(int id);
    // Snap on or off (the grid with it), or the snap dialog from the quarter on.
    void SnapToGrid(bool dialog);
    // The tracks shown, chosen in the Pick Tracks dialog; missing ones are made.
    void PickTracks();

    // Insert values of the palette.
    int insertDuration = 120;
    int insertLength32 = 8;
    int insertPhase = 0;
    int insertDivision = 32;
    bool insertDotted = false;
    bool insertTied = false;
    int insertChannel = 0;
    int insertVelocity = 100;

    // IStaffLayoutHost
    int TextWidth(EStaffFont font, const char* text, int length, int staffSpace) override;
    void WarningMessage(int stringId) override;
    void CloseFrame() override { CloseView(); }

    // Printing (StaffViewPrint.cpp): a job of its own lays out the pages for the printer at the
    // rastral size. Print, Print Preview (not while playing) and Configure; the preview's tool
    // bar carries Configure, after which its pages are made again.
    bool OnBeginPrinting(SPrintInfo& info) override;
    void OnPrint(SPrintInfo& info) override;
    void OnEndPrinting(SPrintInfo& info) override;
    QString GetPrintTitle() override;
    bool ConfigurePrint(QWidget* parent);
    std::unique_ptr<QPrintPreviewDialog> MakePrintPreview();
    bool OnPrintCommand(int id, CCmdUI* ui);
    const CStaffPrintJob* GetPrintJob() const { return m_printJob.get(); }
    // A page's warning (a measure or the staves do not fit) goes here when set, else to a box.
    std::function<void(const QString&)> printWarningHook;

    // The Layout command (StaffViewLayout.cpp): the staff layout dialog, whose staff changes
    // stay whatever it answers; on OK the switches are kept and saved. answer, when given, answers
    // the initialised dialog instead of running it (tests). The dialog's result.
    int RunLayoutDialog(const std::function<void(CStaffLayoutDlg&)>& answer = {});
    bool OnLayoutCommand(int id, CCmdUI* ui);
    // The fonts made again from the settings (a text font changed), and the layout with them.
    void RecreateFonts();

    // The state record (StaffViewState.h): written after the placement, and read back.
    bool SaveState(CFile& file);
    bool LoadState(CFile& file, uint32_t size, bool placementOnly, bool legacy);

    // The context menu at a screen point: the property dialog of the symbol under it, or the edit
    // menu (StaffViewContextMenu.cpp).
    void OnContextMenu(const QPoint& screen);

    // The edit menu (menu 571's first popup); tests take it through the hook instead of a popup.
    std::unique_ptr<QMenu> MakeEditMenu();
    void SetEditMenuHook(std::function<void(QMenu*)> hook) { m_editMenuHook = std::move(hook); }

    // True once the first layout succeeded.
    bool IsLayoutReady() const { return m_layoutReady; }

    // While the song records into a shown track, the take's notes (and sustain marks) so far as
    // one more clip of that track, which the layout shows: a held note in the play colour at
    // the grid's length, a finished one as it will stay. Null otherwise.
    const CStream* GetRecordingCopy() const { return m_takeCopy; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    bool SetStaffTracks();
    void RenumberPicked();
    bool CreateFonts();
    void OnNowTime(int32_t now);
    void OnResolutionChanged();
    void InvalidateAll();
    void InvalidateBand(int track);
    int32_t TimeToX(int32_t time, bool scroll, int* slot = nullptr);
    bool IsPlaying() const;
    // Reads on in the take being recorded; true when the copy the layout shows changed.
    bool FollowRecording();
    // The copy goes (recording ended, or the take's track is not shown); true when there was one.
    bool DropRecordingCopy();
    // The palette's keys: the digits and the period as typed, the letters plain or with Shift.
    bool PaletteKey(int key, const QString& text, Qt::KeyboardModifiers mods);
    void SetPaletteButton(int command);
    int TicksPer32() const;
    void SetInsertSnapToLength();
    // The tool told, the duration and snap fields, the buttons and the status line.
    void AnnounceNoteValue();

    CStaffViewFrame* m_frame = nullptr;
    QScrollBar* m_hBar = nullptr;
    QScrollBar* m_vBar = nullptr;
    CStaffDoc* m_settings = nullptr;
    CNotationFonts m_fonts;
    std::unique_ptr<CStaffLayout> m_layout;
    std::unique_ptr<CStaffPainter> m_painter;
    CSnapGrid m_snapGrid;
    std::map<int, CTrack*> m_picked;
    int32_t m_leftTime = 0;
    int32_t m_nowTime = 0;
    int m_pointSize = 26;
    std::unique_ptr<CStaffTool> m_tool;
    bool m_scrubbing = false;
    int m_scrubX = INT32_MIN;
    int m_rulerX = INT32_MIN;
    QRect m_band;
    QRect m_dragRect;
    QPoint m_entryCaret{INT32_MIN, 0};
    CMouseAutoRepeat m_autoRepeat;
    bool m_snapOn = true;
    bool m_layoutReady = false;
    bool m_rightButtonConsumed = false;
    bool m_showNotesDuringRecording = true;
    CRecordedNotes m_recorded;
    CStream* m_takeCopy = nullptr;
    int32_t m_shownTime = INT32_MAX;
    int m_shownPitch = -2;
    int m_shownDuration = -1;
    int m_shownSnap = -1;
    std::function<void(QMenu*)> m_editMenuHook;
    std::unique_ptr<CStaffPaletteButton> m_palette;
    std::optional<StaffHit> m_previewNote;
    std::unique_ptr<CStaffPrintJob> m_printJob;
    QRect PreviewStrip(const StaffHit& hit) const;
    // The notation as last painted. The overlays (band, drag frame, provisional note, entry
    // caret, ruler line) are drawn over it on the screen only, so moving one repaints no notation.
    QImage m_picture;
    QRegion m_overlayDirty;  // asked for by overlays alone
    QRegion m_notationDirty; // a part of the notation that changed
    void UpdateOverlay(const QRegion& region);
    void UpdateNotation(const QRect& rect);
    void PaintNotation(const QRegion& region);
};


// Every staff view of the program (of every song), in no particular order.
std::set<CStaffView*> AllStaffViews();
// Queues the message to every staff view but skip.
void PostToStaffViews(CStaffView* skip, int message, intptr_t wparam, intptr_t lparam);
// The transport's start (1) and stop (0) with the Now time, to every staff view.
void NotifyStaffViewsNowTime(bool start, int32_t time);
