// An edit field bound to one property: typed characters are filtered through the property, keys
// and the spin step a copy of the value, F5 fills a time from a marker, the text is reformatted when
// the field loses the focus, and a pitch field shows the last note played. The property itself is
// changed only by its owner's commit.
#pragma once

#include "platform/ui/Rect.h"
#include "ui/SpinCtrl.h"

#include <QObject>
#include <QPointer>
#include <functional>

class CProperty;
class CSeq;
class CSpinCtrl;
class QLineEdit;
class QKeyEvent;
class QWidget;

class CPropEditCtrl : public QObject {
public:
    CPropEditCtrl(CProperty* prop, bool reformatOnKillFocus);
    ~CPropEditCtrl() override;

    // Takes over an existing edit (a dialog's); false when one is already attached.
    bool SubclassEdit(QLineEdit* edit);
    // Creates an edit of its own over the rectangle; the caller's parent owns the window.
    QLineEdit* Create(QWidget* parent, const CRect& rect, int id);
    QLineEdit* GetEdit() const { return m_pEdit; }
    CProperty* GetProperty() const { return m_pProp; }
    CSpinCtrl* GetSpin() const { return m_pSpin; }

    // The spin beside the edit (made 2 character widths narrower when narrow is set).
    bool CreateSpin(bool narrow);
    // One step of a copy of the value for '+', '-', ']' or '['; only the text changes.
    void StepValue(int key);
    // F5: the picked marker's time into a time field; true when the text was replaced.
    bool PickMarkerTime(CSeq* song);
    // SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN from the spin.
    void OnVScroll(int code);

    // Owners that follow steps (a toolbar's tempo field) set this to get SB_ codes.
    bool m_bNotifyParent = false;

    // Where F5 and the pitch field's note entry get their data: the marker pick dialog (true with
    // the picked tick) and the last note received from MIDI input (-1 for none; reset clears it).
    static void SetMarkerPicker(std::function<bool(CSeq* song, QWidget* parent, int& tick)> picker);
    static void SetLastNoteSource(std::function<int(bool reset)> source);

protected:
    // Shift, Ctrl, Alt, AltGr, Meta or Caps Lock pressed on its own: an in-place edit keeps it,
    // since the line edit would pass it on to its parent, where it would count as a key pressed
    // outside and end the edit before the key it modifies.
    static bool IsLoneModifier(int key);
    bool eventFilter(QObject* watched, QEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    // Key-down handling; true when the key was used up.
    virtual bool OnKeyDown(QKeyEvent* e);
    virtual void OnSetFocus();
    virtual void OnKillFocus();
    void SetTextSelected(const std::string& text);
    void InsertChar(char ch);

    CProperty* m_pProp;
    QPointer<QLineEdit> m_pEdit;
    QPointer<CSpinCtrl> m_pSpin;
    bool m_bReformat;
    int m_noteTimer = 0;
    int m_narrowedBy = 0;  // width the spin took from the edit, given back when the spin goes
};
