// The Copy dialog: which kinds go into the clipboard, split audio events and linked clips. Kinds
// the selection lacks are disabled.
#pragma once

#include "ui/GenDialog.h"

struct CCmdCopyProps;

struct SSelectionKinds {
    bool events = false;
    bool audio = false;
    bool tempo = false;
    bool meterKey = false;
    bool markers = false;
};

class CEditCopyDlg : public CGenDialog {
public:
    enum EIds {
        kTemplateId = 180,
        kEvents = 1007,
        kTempo = 1008,
        kMeterKey = 1009,
        kMarkers = 1010,
        kLinkedClips = 1011,
        kSplitAudio = 1012,
    };
    CEditCopyDlg(CCmdCopyProps& options, const SSelectionKinds& kinds, QWidget* parent);

protected:
    bool OnInitDialog() override;

private:
    SSelectionKinds m_kinds;
};
