// "General" of Global Options: display and behaviour switches, auto-save, the base octave of
// pitch names and the audition time.
#pragma once

#include "props/PropBool.h"
#include "props/PropInt.h"
#include "ui/GenPropertyPage.h"

class CGeneralPropPage : public CGenPropertyPage {
public:
    enum { kTemplateId = 477 };
    enum EIds { kToolTipsId = 1618, kStatusBarId = 1617, kActivityId = 1616, kSmpteId = 1615, kGradientId = 1620,
                kAskSysxId = 1619, kSingleDocId = 1273, kAutoSaveMinutesId = 1613, kAutoSaveChangesId = 1614,
                kBaseOctaveId = 1675, kAuditionId = 1147 };

    CGeneralPropPage();

    CPropBool m_toolTips{0}, m_statusBar{0}, m_activity{0}, m_smpte{0}, m_gradient{1}, m_askSysx{0}, m_singleDoc{0};
    CPropInt m_autoSaveMinutes{0, 0, 65535}, m_autoSaveChanges{0, 0, 65535};
    CPropInt m_baseOctave{0, -10, 10};
    CPropInt m_audition{3, 1, 25};
    // Set before the page is shown: the one-project mode is suspended by another part.
    bool m_singleDocSuspended = false;

protected:
    bool OnInitDialog() override;
};
