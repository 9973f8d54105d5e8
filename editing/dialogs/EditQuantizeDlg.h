// The Quantize page: the options of QuantizeOptions, the resolution typed or chosen by name.
#pragma once

#include "ui/GenPropertyPage.h"

class QComboBox;

class CEditQuantizeDlg : public CGenPropertyPage {
public:
    static constexpr int kTemplateId = 338;
    CEditQuantizeDlg();

    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void FillResolutionCombo();
    // The sheet's OK is enabled when start times or durations (or both) are changed.
    void ApplyOkRule();

    QComboBox* m_resolution = nullptr;
};

// Fills a resolution combo with the standard durations (a resolution of 0 becomes a sixteenth
// note) and selects the matching name, or writes the number.
void FillResolutionCombo(QComboBox* combo, int& resolution, int timebase);
// Reads a resolution combo; a value below 1 becomes 1 with the message "Illegal value. Changed to 1".
int ReadResolutionCombo(QComboBox* combo, int timebase);
// The active song's timebase (480 without a song).
int ActiveTimebase();
