// The keyboard pane left of the piano roll's notes, scrolled with them: a piano keyboard with
// octave names, or one name per key row when the track's note names are not the pitch names (a
// drum map). Pressing a key plays it through the track's output; dragging plays each key in turn;
// the release selects the notes of the keys pressed over in the whole track. Its context menu
// chooses the note names and drum mode.
#pragma once

#include "views/timeline/MouseAutoRepeat.h"
#include "views/base/View.h"
#include "ui/SplitterWnd.h"
#include "song/Event.h"

class CPianoRollView;
class CPianoRollViewFrame;
class CTunemillDoc;

class CPianoRollLabelView : public CView, public IScrollPane {
public:
    explicit CPianoRollLabelView(CTunemillDoc* doc, QWidget* parent = nullptr);

    void SetFrame(CPianoRollViewFrame* frame) { m_frame = frame; }
    void SetNotePane(CPianoRollView* notes) { m_notes = notes; }
    int GetTopKey() const { return m_topKey; }
    void SetTopKey(int key);
    int KeyAtY(int y) const;
    // Inverts the band of keys a..b on this pane and on the note pane (twice removes it).
    void HighlightKeys(int a, int b);
    void UpdateScrollBar();
    // The key being held (-1 none) and where the press began.
    int GetHeldKey() const { return m_pressed ? m_audition.GetKey() : -1; }
    int GetStartKey() const { return m_startKey; }

    // CView
    void OnUpdate(CView* sender, int hint, intptr_t arg) override;
    // IScrollPane: the vertical code in the high byte only.
    bool OnScroll(unsigned code, int pos, bool doScroll) override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void Press(QPoint pt);
    void Release(Qt::KeyboardModifiers mods);
    int RowHeight() const;

    CPianoRollViewFrame* m_frame = nullptr;
    CPianoRollView* m_notes = nullptr;
    int m_topKey = 72;
    bool m_pressed = false;
    CMouseAutoRepeat m_autoRepeat;
    CEvent m_audition;
    int m_startKey = -1;
    bool m_bandShown = false;
    int m_bandA = 0, m_bandB = 0;
};
