// Edits a property in place over a cell of a view or toolbar: runs its own event loop until a key
// or a click elsewhere ends the edit, commits the text into the property, and tells the caller
// which key ended it so that the caller can move to the next cell.
#pragma once

#include "ui/HeldClick.h"
#include "ui/PropEditCtrl.h"

#include <QEvent>
#include <QPointer>
#include <memory>
#include <vector>

class QEventLoop;
class QFont;

class CCellPropEditCtrl : public CPropEditCtrl {
public:
    CCellPropEditCtrl(CSeq* song, CProperty* prop);
    ~CCellPropEditCtrl() override;

    enum ESpinMode { spinNone = 0, spinInside = 1, spinBeside = 2 };
    // Edit style bit: a sunken border around the field.
    static constexpr unsigned kBorderStyle = 0x00800000;

    // True when the value was committed into the property. firstChar 0: start from the value.
    bool EditInPlace(QWidget* parent, const CRect& cell, unsigned style, int firstChar, int spinMode,
                     const QFont* font, int id);

    // 0, or 9 Tab, 13 Enter, 10 Ctrl+Enter, 37 left, 38 up, 39 right, 40 down, 32 space, 45 '-'.
    int GetEndKey() const { return m_nEndKey; }
    // Whether Shift was held with the ending key (Shift+Tab walks backwards).
    bool GetEndShift() const { return m_bEndShift; }
    // A lyric property's edit ends at Space and the hyphen (a syllable); off, they are typed as
    // characters, as in a free text kept in the same property.
    void SetSyllableKeys(bool on) { m_bSyllableKeys = on; }

    // Cancels every edit running on the song, before the song is deleted: its loop ends without
    // parsing into a song that has gone.
    static void CancelEditsOfSong(const CSeq* song);

protected:
    bool OnKeyDown(QKeyEvent* e) override;
    void OnKillFocus() override;

private:
    void End(bool commit, int key);
    bool IsOurs(QObject* o) const;
    bool EndsFromOutside(QObject* watched, QEvent* e) const;
    // Sees every event of the application while the loop runs; true keeps one from its target.
    bool FilterOutside(QObject* watched, QEvent* e);
    class COutsideFilter;

    CSeq* m_pSong;
    bool m_bDone = false;
    bool m_bCommit = false;
    int m_nEndKey = 0;
    bool m_bEndShift = false;
    bool m_bSyllableKeys = true;
    bool m_bRetryAllowed = true;
    QEventLoop* m_pLoop = nullptr;
    // The event that ended the edit from outside, with the rest of its click.
    CHeldClick m_held;
};
