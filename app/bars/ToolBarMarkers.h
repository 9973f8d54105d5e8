// The Markers toolbar: previous, next and insert marker and the Markers view, and a list of the
// working song's markers that shows the last one at or before Now; picking one moves Now there.
#pragma once

#include "app/bars/ValueBar.h"

class CToolBarMarkers : public CValueBar {
public:
    CToolBarMarkers(const QString& caption, int controlId, QWidget* parent);
    ~CToolBarMarkers() override;

    bool Create() override;
    void UpdateControls() override;
    // The user picked the marker at the list's index.
    void OnMarkerChosen(int index);
    QComboBox* GetMarkerList() const { return markerList; }

private:
    QComboBox* markerList = nullptr;
};
