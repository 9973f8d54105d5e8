// "Apply MIDI Effects": what the command does, and whether the effects leave the track inserts
// afterwards.
#pragma once

#include "props/PropBool.h"
#include "ui/GenDialog.h"

class CApplyMidiFxDlg : public CGenDialog {
public:
    enum { kTemplateId = 557, kDeleteEffectsId = 1750 };
    explicit CApplyMidiFxDlg(QWidget* parent = nullptr);

    CPropBool m_deleteEffects{1};
};

// Shows the dialog; true on OK with the check box's value in deleteEffects.
bool RunApplyMidiFxDialog(bool& deleteEffects, QWidget* parent);
