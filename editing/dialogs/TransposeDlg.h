// The Transpose dialog: amount, diatonic math (not for audio) and transpose audio (hidden).
#pragma once

#include "ui/GenDialog.h"
#include "props/PropBool.h"
#include "props/PropPitchOfs.h"

class CTransposeDlg : public CGenDialog {
public:
    enum { kTemplateId = 301, kAmountId = 1060, kDiatonicId = 1439, kTransposeAudioId = 1207 };

    CTransposeDlg(bool hasAudio, QWidget* parent = nullptr);

    CPropPitchOfs m_amount{0, -127, 127};
    CPropBool m_diatonic{0};
    CPropBool m_transposeAudio{0};

protected:
    bool OnInitDialog() override;

private:
    bool m_hasAudio;
};
