// The audio view's mouse tools: one is current at a time and takes the mouse, key and timer
// messages of the view's pane, ruler and label strip after the view's own handling of envelopes
// and clip names. The base does nothing but show its cursor and cancel a drag on Delete.
#pragma once

#include <QCursor>
#include <QRect>
#include <cstdint>

class CAudioView;
class QPainter;

// Alt with the mouse, beside the MK_ flags (the audio view's own: its bands take Alt).
constexpr unsigned kAudioMkAlt = 0x100;

class CAudioTool {
public:
    CAudioTool(CAudioView* view, int kind, const QCursor& cursor) : m_view(view), m_kind(kind), m_cursor(cursor) {}
    virtual ~CAudioTool() = default;
    CAudioTool(const CAudioTool&) = delete;
    CAudioTool& operator=(const CAudioTool&) = delete;

    int GetKind() const { return m_kind; }
    CAudioView* GetView() const { return m_view; }

    // Stores the view; false when the tool cannot work there (it is then destroyed).
    virtual bool Attach(CAudioView* view);
    // Delete while the mouse is captured cancels; true when handled.
    virtual bool OnKey(int key, bool down, int repeat, unsigned flags);
    virtual void OnTimer(int /*id*/) {}
    virtual void Cancel() {}
    // In the source window's client pixels (the view's mouse source says which window).
    virtual void OnLButtonUp(int /*x*/, int /*y*/, unsigned /*flags*/) {}
    virtual void OnLButtonDown(int /*x*/, int /*y*/, unsigned /*flags*/) {}
    virtual void OnRButtonDown(int /*x*/, int /*y*/, unsigned /*flags*/) {}
    virtual void OnMouseMove(int x, int y, unsigned flags);
    virtual void Detach() {}
    virtual void UpdateCursor();

    // What the tool shows over the pane, drawn last in its paint: the base draws the band.
    virtual void PaintOverlay(QPainter& p) const;
    // The time range the tool highlights in the ruler; false when none.
    virtual bool GetRulerRange(int64_t& /*from*/, int64_t& /*to*/) const { return false; }

    // The dotted band the tool shows in the pane (pane pixels); empty when none.
    QRect GetBand() const { return m_band; }
    // Whether this tool holds the mouse (its own record: not every platform grabs the mouse).
    bool IsCaptured() const { return m_captured; }

protected:
    // The band between the press and current positions over the rows of the two vertical values.
    void SetBand(int64_t from, int64_t to, int64_t v0, int64_t v1);
    void ClearBand();

    CAudioView* m_view;
    int m_kind;
    QCursor m_cursor;
    QRect m_band;
    bool m_captured = false;
};
