// The Loop / Auto Shuttle toolbar: loop on/off and its buttons, and the song's loop From and Thru
// as fields edited in place (Tab in From goes on to Thru).
#pragma once

#include "app/bars/TimeFieldCache.h"
#include "app/bars/ValueBar.h"

class CToolBarLoop : public CValueBar {
public:
    CToolBarLoop(const QString& caption, int controlId, QWidget* parent);
    ~CToolBarLoop() override;

    bool Create() override;
    void UpdateControls() override;
    bool OnCommand(int id, int code, QWidget* ctrl) override;
    bool OnCtlColorEdit(QWidget* edit, COLORREF& text, COLORREF& background) override;

    void EditFrom();
    void EditThru();
    CFakeEdit* GetFromField() const { return fromField; }
    CFakeEdit* GetThruField() const { return thruField; }

private:
    CFakeEdit* fromField = nullptr;
    CFakeEdit* thruField = nullptr;
    CTimeFieldCache m_fromCache;
    CTimeFieldCache m_thruCache;
};
