// The Metronome toolbar: count-in units, when the metronome sounds and how, and the song's
// count-in length as a field edited in place (0 to 99, no undo step).
#pragma once

#include "app/bars/ValueBar.h"

class CToolBarMetronome : public CValueBar {
public:
    CToolBarMetronome(const QString& caption, int controlId, QWidget* parent);
    ~CToolBarMetronome() override;

    bool Create() override;
    void UpdateControls() override;
    bool OnCommand(int id, int code, QWidget* ctrl) override;
    bool OnCtlColorEdit(QWidget* edit, COLORREF& text, COLORREF& background) override;

    void EditCountIn();
    CFakeEdit* GetCountInField() const { return countInField; }

private:
    CFakeEdit* countInField = nullptr;
};
