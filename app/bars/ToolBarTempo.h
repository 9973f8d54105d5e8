// The Tempo toolbar: insert tempo and the three tempo ratios, and the tempo at Now as a field
// edited in place. Spinning the value applies each step at once, so the song is heard at it; the
// steps are taken back when the box closes and an accepted value is applied once, as one undo
// step.
#pragma once

#include "app/bars/ValueBar.h"
#include "song/TempoMap.h"
#include "props/PropIntFix100.h"

#include <memory>

class CCellPropEditCtrl;
class CSeq;

class CToolBarTempo : public CValueBar, public IVScrollTarget {
public:
    CToolBarTempo(const QString& caption, int controlId, QWidget* parent);
    ~CToolBarTempo() override;

    bool Create() override;
    void UpdateControls() override;
    bool OnCommand(int id, int code, QWidget* ctrl) override;
    bool OnCtlColorEdit(QWidget* edit, COLORREF& text, COLORREF& background) override;
    // A step of the open edit box's value: applied live.
    void OnVScroll(int code, int pos, QWidget* from) override;

    void EditTempo();
    CFakeEdit* GetTempoField() const { return tempoField; }
    // The box while an edit runs, else null.
    CCellPropEditCtrl* GetEditControl() const { return editControl; }

private:
    // Puts the tempo into the entry being edited as an undoable change; true when the map took it.
    bool ApplyTempo(CSeq* song, int tempo);

    CFakeEdit* tempoField = nullptr;
    std::unique_ptr<CPropIntFix100> editProperty;
    CCellPropEditCtrl* editControl = nullptr;
    int32_t editTime = 0;
    TempoEntry editEntry{0, 1000, 0};
    int32_t editIndex = 0;
    int32_t liveChanges = 0;
    CSeq* m_editSong = nullptr;
};
