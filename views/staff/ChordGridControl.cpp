/*
 * Draws a chord grid and turns mouse actions into edits of the chord or into sounding strings. The
 * sizes computed on resize serve both painting and HitGrid, so a click is resolved against the
 * grid as drawn. Press changes the chord in place through the pointer it was given, and reports a
 * moved finger choice by callback. A drag keeps its own flags of sounding strings and lends them
 * to the painting as highlights; CancelGesture stops the strings and takes the highlights back.
 */
#include "views/staff/ChordGridControl.h"

#include "notation/ChordGrid.h"
#include "notation/StaffMath.h"
#include "notation/draw/ChordDraw.h"
#include "notation/draw/NotationDC.h"
#include "props/PropInt.h"
#include "song/Event.h"
#include "ui/SinglePropDlg.h"

#include <QMouseEvent>
#include <QPainter>

// Returns the function by reference, so assigning to it replaces the dialog. The value is written
// only on OK.
std::function<bool(int&, int, QWidget*)>& CChordGridControl::FretDialogRunner()
{
    static std::function<bool(int&, int, QWidget*)> runner = [](int& value, int max, QWidget* parent) {
        CPropInt prop(value, 1, max);
        CSinglePropDlg dlg(&prop, kStrFretCaption, kStrFretPrompt, kFretHelp, parent);
        if (dlg.DoModal() != IDOK)
            return false;
        value = prop.m_value;
        return true;
    };
    return runner;
}

CChordGridControl::CChordGridControl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::number(kControlId));
}

void CChordGridControl::resizeEvent(QResizeEvent*)
{
    const int cx = width(), cy = height();
    m_s = std::max(StaffMulDiv(cx, 1, 10), 1);
    m_f = std::max(StaffMulDiv(m_s, 7, 5), 1);
    m_centreX = cx / 2 - m_f;
    m_lowestY = cy / 2 + 3 * m_f;
}

void CChordGridControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!m_chord)
        return;
    CNotationDC dc(p);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(std::max(m_f, 1));
    dc.SetTextFont(font);
    dc.SetColor(RGB(0, 0, 0));
    dc.SetTextAlign(NtaBottom | NtaCenter);
    DrawChordGrid(dc, *m_chord, m_centreX, m_lowestY, m_s, m_f, true, m_highlights);
}

void CChordGridControl::HitGrid(int x, int y, int n, int& string, int& row) const
{
    // Ten cells are added before dividing and taken off after, so points up to ten cells left of
    // or above the grid round down, not towards zero. With spacing 20, centre 72 and six strings,
    // x 12 to 31 is string 0: (260 + 12 - 72) / 20 - 10 = 0.
    string = (StaffMulDiv(m_s, n + 20, 2) + x - m_centreX) / m_s - 10;
    row = (15 * m_f + y - m_lowestY) / m_f - 10;
}

void CChordGridControl::Press(int x, int y)
{
    if (!m_chord)
        return;
    const int n = m_chord->GetChordStringCount();
    int s = 0, r = 0;
    HitGrid(x, y, n, s, r);
    if (n <= 0 || r < 0)
        return;
    if (s >= 0 && s < n) {
        if (finger == -1) {
            m_chord->SetChordFret(s, 0);
            m_chord->SetChordFinger(s, -1);
        } else if (finger == 0 || r == 0) {
            m_chord->SetChordFret(s, 0);
            m_chord->SetChordFinger(s, 0);
        } else if (r <= 4) {
            m_chord->SetChordFret(s, ChordBaseFret(*m_chord) + r);
            m_chord->SetChordFinger(s, finger);
            // Only a fretted string moves the choice on: 1 to 2, and from 4 or the thumb's 5 back
            // to 1.
            finger = finger >= 4 ? 1 : finger + 1;
            if (onFingerChanged)
                onFingerChanged();
        }
        update();
        return;
    }
    if (r < 1 || r > 4)
        return;
    // Beside the strings: the row is numbered anew and the whole shape moves with it.
    const int v = std::min(ChordBaseFret(*m_chord) + r, r + 11);
    int e = v;
    if (!FretDialogRunner() || !FretDialogRunner()(e, r + 11, this))
        return;
    for (int i = 0; i < n; ++i) {
        const int fret = m_chord->GetChordFret(i);
        if (fret <= 0)
            continue;
        // If the row stood for fret 5 and the answer is 2, the shape moves by -3: fret 5 becomes
        // 2, a fret 3 becomes open and a lower one is muted.
        const int moved = fret + (e - v);
        if (moved > 0) {
            m_chord->SetChordFret(i, moved);
        } else {
            m_chord->SetChordFret(i, 0);
            m_chord->SetChordFinger(i, moved == 0 ? 0 : -1);
        }
    }
    update();
}

void CChordGridControl::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        Press(e->position().toPoint().x(), e->position().toPoint().y());
}

void CChordGridControl::mouseMoveEvent(QMouseEvent* e)
{
    if (!(e->buttons() & Qt::LeftButton) || !m_chord || m_chord->GetChordStringCount() != 6)
        return;
    if (!m_dragging) {
        m_dragging = true;
        m_lastString = -1;
        SetHighlights(m_dragSounds);
    }
    int s = 0, r = 0;
    HitGrid(e->position().toPoint().x(), e->position().toPoint().y(), 6, s, r);
    if (r < 0 || s >= 6) {
        // Leaving past the last string or the top forgets the string, so coming back sounds it
        // again.
        m_lastString = -1;
        return;
    }
    if (s < 0 || s == m_lastString)
        return;
    m_lastString = s;
    if (m_chord->GetChordFinger(s) == -1)
        return;
    if (m_dragSounds[s] && soundString)
        soundString(s, false);
    if (soundString)
        soundString(s, true);
    m_dragSounds[s] = true;
    update();
}

void CChordGridControl::mouseReleaseEvent(QMouseEvent*)
{
    CancelGesture();
}

void CChordGridControl::CancelGesture()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    for (int s = 0; s < 6; ++s)
        if (m_dragSounds[s]) {
            if (soundString)
                soundString(s, false);
            m_dragSounds[s] = false;
        }
    SetHighlights(nullptr);
}
