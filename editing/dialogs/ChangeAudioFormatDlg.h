// The Change Audio Format dialog: the new bit depth and whether to dither. The list is made with
// both depths, set from the song's depth (which decides whether dither starts enabled), and then
// offers only 16 bits; dither is enabled exactly while 16 bits is chosen.
#pragma once

#include "ui/GenDialog.h"

class CChangeAudioFormatDlg : public CGenDialog {
public:
    enum { kTemplateId = 577, IDC_DITHER = 1624, IDC_BIT_DEPTH = 1817 };

    // depthIndex: 0 for 16 bits, 1 for 24 bits.
    CChangeAudioFormatDlg(int dither, int depthIndex, QWidget* parent = nullptr);

    int GetDither() const { return m_dither; }
    int GetDepthIndex() const { return m_depthIndex; }
    // The depth chosen: 24 for index 1, else 16.
    int GetBits() const { return m_depthIndex == 1 ? 24 : 16; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    int m_dither;
    int m_depthIndex;
};
