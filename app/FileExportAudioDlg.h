// The file of an audio export: wave or RealMedia, in the wave-file folder.
#pragma once

#include "app/GenFileDialog.h"

class CFileExportAudioDlg : public CGenFileDialog {
public:
    explicit CFileExportAudioDlg(QWidget* parent);
};
