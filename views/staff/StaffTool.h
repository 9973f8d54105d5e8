// The staff view's mouse tools: Select, Draw, Erase and Scrub on the editing-tool base. The view
// owns one current tool and hands it its mouse, timer and Ctrl-key messages; the generic calls
// are forwarded to the staff-typed ones here. Flags are the tool base's: 1 left, 2 right, 4
// Shift, 8 Ctrl, or kFlagsCancel / kFlagsDelete at a button-up the program makes.
#pragma once

#include "notation/draw/StaffPainter.h"
#include "resources/CommandIds.h"
#include "views/timeline/NoteCursors.h"
#include "views/timeline/Tool.h"

#include <QCursor>

#include <cstdint>
#include <optional>

class CStaffView;
class CStream;
class CTrack;

// Pencil, eraser, scrub and arrow are the note panes' shared cursors (NoteCursors.h).
class CStaffTool : public CTool, public CNoteCursors {
public:
    explicit CStaffTool(const QCursor* cursor) : CTool(cursor) {}

    // The tool number a view state keeps: 0 Select, 1 Draw, 2 Erase, 3 Scrub.
    virtual int GetNumber() const = 0;
    virtual bool IsDrawTool() const { return false; }
    virtual bool IsSelectTool() const { return false; }
    virtual bool IsScrubTool() const { return false; }
    // The palette or the snap changed: drag feedback follows at once.
    virtual void OnInsertSettingsChanged(CStaffView* view);
    virtual void ToggleChromatic() {}
    virtual void ClearChromatic() {}
    virtual void SetChromatic() {}

    virtual void OnStaffLButtonDown(CStaffView* view, unsigned flags, QPoint pt) = 0;
    virtual void OnStaffMouseMove(CStaffView* view, unsigned flags, QPoint pt) = 0;
    virtual void OnStaffLButtonUp(CStaffView* view, unsigned flags, QPoint pt) = 0;
    virtual void OnStaffCancelMode(CStaffView* view) { OnStaffLButtonUp(view, kFlagsCancel, QPoint()); }
    virtual void OnStaffControlKey(CStaffView*, int) {}
    virtual void OnStaffTimer(CStaffView*, int) {}

    // CTool: the staff view's calls, typed.
    void OnLButtonDown(QWidget* view, unsigned flags, QPoint pt) override;
    void OnMouseMove(QWidget* view, unsigned flags, QPoint pt) override;
    void OnLButtonUp(QWidget* view, unsigned flags, QPoint pt) override;
    void OnCancelMode(QWidget* view) override;
    void OnControlKey(QWidget* view, int down) override;
    void OnTimer(QWidget* view, int timerId) override;

    // "NODROP", "DRAGMOVE" and "DRAGCOPY" of the select tool's drag, in place of the shared ones.
    static const QCursor& NoDropCursor();
    static const QCursor& DragMoveCursor();
    static const QCursor& DragCopyCursor();

    // A tool of the command's kind (ID_TOOL_SELECT Select, ID_TOOL_DRAW Draw, ID_TOOL_ERASE Erase, ID_TOOL_SCRUB Scrub), or null.
    static CStaffTool* Create(int command);
    // The status text of the command's tool.
    static int StatusStringOf(int command);
};

// The tools that move or place pitches: in key steps, or in half steps while chromatic.
class CStaffPitchTool : public CStaffTool {
public:
    using CStaffTool::CStaffTool;
    void ToggleChromatic() override { m_chromatic = !m_chromatic; }
    void ClearChromatic() override { m_chromatic = false; }
    void SetChromatic() override { m_chromatic = true; }
    bool IsChromatic() const { return m_chromatic; }

protected:
    bool m_chromatic = false;
};

// Select (StaffToolSelect.cpp): a click on a note or symbol selects it (Shift or Ctrl add it,
// Ctrl-click on a selected one takes it out) and puts the pointer onto it; a drag from elsewhere
// draws a band that selects what lies inside; holding 300 ms or moving more than 2 pixels on an
// event starts a drag of the selection. Band and drag scroll the view at its edges.
class CStaffToolSelect : public CStaffPitchTool {
public:
    CStaffToolSelect() : CStaffPitchTool(&ArrowCursor()) {}
    int GetNumber() const override { return 0; }
    bool IsSelectTool() const override { return true; }
    void OnStaffLButtonDown(CStaffView* view, unsigned flags, QPoint pt) override;
    void OnStaffMouseMove(CStaffView* view, unsigned flags, QPoint pt) override;
    void OnStaffLButtonUp(CStaffView* view, unsigned flags, QPoint pt) override;
    void OnStaffTimer(CStaffView* view, int timerId) override;
    void OnStaffControlKey(CStaffView* view, int down) override;

    // 0 idle, 1 pressed on an event, 2 dragging, 3 band.
    int GetMode() const { return m_mode; }

private:
    // A band corner: client point, time, staff and row.
    struct Corner {
        QPoint pt;
        int32_t time = 0;
        int staff = 0;
        int row = 0;
    };
    void EndTimer(CStaffView* view);
    Corner CornerAt(CStaffView* view, QPoint pt) const;
    // Client x of the left edge of the measure holding the time; false when it is not shown, x
    // then -1 before the shown measures and the client width after them.
    static bool MeasureLeftX(CStaffView* view, int32_t time, int& x);
    // A pointer outside the client area scrolls the view a beat or a staff toward it; the point
    // clamped into the client area.
    QPoint ScrollAtEdges(CStaffView* view, QPoint pt);
    // Every note and symbol inside the band is selected (with Ctrl a selected one is taken out).
    void SelectBand(CStaffView* view, bool ctrl);

    // The drag: the selection's extent at its start, moved by every accepted step.
    struct Extent {
        int32_t earliest = 0, latest = 0;
        int firstEntry = 0, lastEntry = 0;
        int lowPitch = 128, highPitch = -1; // no note selected: high < low
    };
    bool ComputeExtent(CStaffView* view);
    void DragTo(CStaffView* view, QPoint pt, bool ctrl);
    void Drop(CStaffView* view, unsigned flags);
    void ShowDragCursor(CStaffView* view, bool ctrl);

    Corner m_fixed, m_moving;
    int m_fixedDx = 0, m_fixedDy = 0; // the fixed corner from its measure's left and its top line
    Extent m_extent;
    bool m_pressedNote = false;     // the drag started on a note (rows are pitches)
    int32_t m_startTime = 0, m_currentTime = 0, m_timeOffset = 0;
    bool m_offsetSet = false;
    int m_startEntry = 0, m_currentEntry = 0;
    int m_startRow = 0, m_currentRow = 0;
    int m_startStep = 0, m_currentStep = 0;
    bool m_droppable = true;
    int m_mode = 0;
    int m_timer = 0;
    bool m_wasSelected = false;
    CStream* m_clip = nullptr;
    int m_event = -1;
    QPoint m_press;
};

// Draw (StaffToolDraw.cpp): the pencil. A press on a place of the palette's kind inserts there; a
// press on a note or symbol picks it up and a drag moves it (Ctrl: copies it), one undo step
// each. While a note is dragged a provisional head follows the pointer and sounds.
class CStaffToolDraw : public CStaffPitchTool {
public:
    CStaffToolDraw() : CStaffPitchTool(&PencilCursor()) {}
    int GetNumber() const override { return 1; }
    bool IsDrawTool() const override { return true; }
    void OnInsertSettingsChanged(CStaffView* view) override;
    void OnStaffLButtonDown(CStaffView* view, unsigned flags, QPoint pt) override;
    void OnStaffMouseMove(CStaffView* view, unsigned flags, QPoint pt) override;
    void OnStaffLButtonUp(CStaffView* view, unsigned flags, QPoint pt) override;

    // Lyrics and expressions typed in place (StaffTextEntry.cpp): an edit box over the hit's
    // text (existing) or for a new one at the hit, walking on from note to note (lyrics) or from
    // expression to expression as its ending keys say; each text stored, changed or removed is
    // one undo step. Returns when the user ends the entry, the hit at the last text's time.
    static void EnterLyrics(CStaffView* view, StaffHit& hit, bool existing);
    static void EnterExpressions(CStaffView* view, StaffHit& hit, bool existing);

private:
    struct Grabbed {
        StaffHit hit;
        int kind = 0;
    };
    struct Sounding {
        CTrack* track = nullptr;
        CEvent note;
    };
    void ShowPreview(CStaffView* view, const StaffHit& hit);
    void RemovePreview(CStaffView* view);

    std::optional<Grabbed> m_grabbed;   // the event picked up at the press (none: inserting)
    bool m_moved = false;               // the preview left the grabbed event's place
    bool m_scrolled = false;
    bool m_captured = false;
    std::optional<StaffHit> m_preview;  // where the preview stands
    bool m_previewTimeValid = true;
    std::optional<Sounding> m_sounding; // the preview's note, on
};

// Erase: removes the note or symbol under the pointer on the press and on every move with the
// button down, each removal one undo step; the first head of a tied series only.
class CStaffToolErase : public CStaffTool {
public:
    CStaffToolErase() : CStaffTool(&EraserCursor()) {}
    int GetNumber() const override { return 2; }
    void OnStaffLButtonDown(CStaffView* view, unsigned flags, QPoint pt) override;
    void OnStaffMouseMove(CStaffView* view, unsigned flags, QPoint pt) override;
    void OnStaffLButtonUp(CStaffView*, unsigned, QPoint) override {}
    void OnStaffCancelMode(CStaffView*) override {}
};

// Scrub: while the button is held a line follows the pointer and the notes starting or ending
// sounding at its time are sent at once (StaffToolScrub.cpp).
class CStaffToolScrub : public CStaffTool {
public:
    CStaffToolScrub() : CStaffTool(&ScrubCursor()) {}
    int GetNumber() const override { return 3; }
    bool IsScrubTool() const override { return true; }
    void OnStaffLButtonDown(CStaffView* view, unsigned flags, QPoint pt) override;
    void OnStaffMouseMove(CStaffView* view, unsigned flags, QPoint pt) override;
    void OnStaffLButtonUp(CStaffView* view, unsigned flags, QPoint pt) override;
};
