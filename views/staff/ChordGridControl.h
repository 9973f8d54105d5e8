// CChordGridControl: the chord dialog's guitar grid. A click on a string puts the chosen finger
// on the clicked fret (the finger choice then moves on), above the top line makes the string open,
// with the X finger muted; a click beside the strings renumbers the clicked fret row (the one-value
// dialog), moving the whole shape. Dragging across the strings of a six-string grid sounds them.
#pragma once

#include <QWidget>

#include <functional>

class CEvent;

class CChordGridControl : public QWidget {
public:
    static constexpr int kControlId = 1692;
    static constexpr int kStrFretCaption = 16982, kStrFretPrompt = 16974, kFretHelp = 523;

    explicit CChordGridControl(QWidget* parent);

    // The chord it shows and edits (the dialog's); the finger choice (1..5, 0 open, -1 muted),
    // which a placed finger moves on, and what the dialog does then.
    void SetChord(CEvent* chord) { m_chord = chord; }
    int finger = 1;
    std::function<void()> onFingerChanged;
    // A string sounds (on) or stops, through the dialog's audition track.
    std::function<void(int string, bool on)> soundString;
    // How the fret number is asked (tests answer it): the value in 1..max, false on Cancel.
    static std::function<bool(int& value, int max, QWidget* parent)>& FretDialogRunner();

    // Flags of the strings that sound, shown in the play colour (null: none).
    void SetHighlights(const bool* flags) { m_highlights = flags; update(); }
    // The string and the row (0 above the top line, 1..4 the frets) at a client point.
    void HitGrid(int x, int y, int n, int& string, int& row) const;
    // A press, as the mouse makes it (tests call it with client points).
    void Press(int x, int y);
    // Ends a drag that sounds strings.
    void CancelGesture();
    int StringSpacing() const { return m_s; }
    int FretSpacing() const { return m_f; }
    int CentreX() const { return m_centreX; }
    int LowestLineY() const { return m_lowestY; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    CEvent* m_chord = nullptr;
    const bool* m_highlights = nullptr;
    bool m_dragSounds[6] = {};
    bool m_dragging = false;
    int m_lastString = -1;
    int m_s = 1, m_f = 1, m_centreX = 0, m_lowestY = 0;
};
