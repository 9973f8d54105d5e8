// The Select toolbar: From = Now and Thru = Now, and the working document's selection From and
// Thru as fields edited in place; an edit selects the tracks of the active view over the range.
#pragma once

#include "app/bars/TimeFieldCache.h"
#include "app/bars/ValueBar.h"

class CToolBarSelect : public CValueBar {
public:
    CToolBarSelect(const QString& caption, int controlId, QWidget* parent);
    ~CToolBarSelect() override;

    bool Create() override;
    void UpdateControls() override;
    bool OnCommand(int id, int code, QWidget* ctrl) override;
    bool OnCtlColorEdit(QWidget* edit, COLORREF& text, COLORREF& background) override;

    void EditFrom();
    void EditThru();
    CFakeEdit* GetFromField() const { return fromField; }
    CFakeEdit* GetThruField() const { return thruField; }

private:
    void Edit(bool from, int* endKey);

    CFakeEdit* fromField = nullptr;
    CFakeEdit* thruField = nullptr;
    CTimeFieldCache m_fromCache;
    CTimeFieldCache m_thruCache;
};
