// The Slide dialog over the program-wide slide options: amount, units, events and markers.
#pragma once

#include "editing/CmdSlideProps.h"
#include "ui/GenDialog.h"

class CEditSlideDlg : public CGenDialog {
public:
    enum { kTemplateId = 202, kAmountId = 1060, kMeasuresId = 1061, kTicksId = 1062, kSecondsId = 1063,
           kFramesId = 1064, kEventsId = 1007, kMarkersId = 1010 };

    // Events can be chosen only with events, markers only with markers in the range.
    CEditSlideDlg(CCmdSlideProps& props, bool hasEvents, bool hasMarkers, QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;

private:
    bool m_hasEvents;
    bool m_hasMarkers;
};
