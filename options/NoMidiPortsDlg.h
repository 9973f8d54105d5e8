// The two warnings that a direction has devices but no port chosen: "Choose MIDI Ports Now..."
// ends the dialog with IDOK, "Continue With No MIDI ..." with IDCANCEL.
#pragma once

#include "platform/ui/Dialog.h"

class CNoMidiPortsDlg : public CDialog {
public:
    enum EKind { kInputs, kOutputs };
    enum EIds { kInputsTemplateId = 263, kOutputsTemplateId = 264 };

    CNoMidiPortsDlg(EKind kind, QWidget* parent);
};
