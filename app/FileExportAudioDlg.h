// The file of an audio export, in the wave-file folder (remembered for the next export): a wave
// file, or a RealMedia file or metafile, which the RealAudio encoding job writes when its encoder
// library is installed.
#pragma once

#include "app/GenFileDialog.h"

class CFileExportAudioDlg : public CGenFileDialog {
public:
    explicit CFileExportAudioDlg(QWidget* parent);

protected:
    void accept() override;
};
