// The Sync toolbar: the song's clock source, MMC out, and the SMPTE/MTC frame format of the
// working song's tempo map as a list.
#pragma once

#include "app/bars/ValueBar.h"

class CToolBarSync : public CValueBar {
public:
    CToolBarSync(const QString& caption, int controlId, QWidget* parent);
    ~CToolBarSync() override;

    bool Create() override;
    void UpdateControls() override;
    // The user picked a format: 0 24, 1 25, 2 30 drop-frame, 3 30 non-drop.
    void OnFormatChosen(int item);
    QComboBox* GetSmpteList() const { return smpteList; }

private:
    QComboBox* smpteList = nullptr;
};
