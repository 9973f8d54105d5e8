// The file of an audio export: a wave file (RealMedia cannot be written), in the wave-file folder.
#pragma once

#include "app/GenFileDialog.h"

class CFileExportAudioDlg : public CGenFileDialog {
public:
    explicit CFileExportAudioDlg(QWidget* parent);
};
