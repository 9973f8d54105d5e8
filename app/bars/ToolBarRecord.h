// The Record toolbar: punch to selection, step record and record options, the application's
// punch-in and punch-out times as fields edited in place, and the record-mode list.
#pragma once

#include "app/bars/TimeFieldCache.h"
#include "app/bars/ValueBar.h"

class CToolBarRecord : public CValueBar {
public:
    CToolBarRecord(const QString& caption, int controlId, QWidget* parent);
    ~CToolBarRecord() override;

    bool Create() override;
    void UpdateControls() override;
    bool OnCommand(int id, int code, QWidget* ctrl) override;
    bool OnCtlColorEdit(QWidget* edit, COLORREF& text, COLORREF& background) override;

    void EditPunchIn();
    void EditPunchOut();
    // The user picked a record mode: 0 Sound On Sound, 1 Overwrite, 2 Auto Punch.
    void OnRecordModeChosen(int item);
    CFakeEdit* GetPunchInField() const { return punchInField; }
    CFakeEdit* GetPunchOutField() const { return punchOutField; }
    QComboBox* GetRecordModeList() const { return recordModeList; }

private:
    QComboBox* recordModeList = nullptr;
    CFakeEdit* punchInField = nullptr;
    CFakeEdit* punchOutField = nullptr;
    CTimeFieldCache m_inCache;
    CTimeFieldCache m_outCache;
};
