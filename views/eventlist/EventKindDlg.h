// "Kind of Event": the kind an event of the event list changes into, one radio button per kind
// under "MIDI", "Special" and "Notation".
#pragma once

#include "props/PropEnum.h"
#include "ui/GenDialog.h"

class CEventKindDlg : public CGenDialog {
public:
    enum EType : int {};
    enum { kTemplateId = 239, kFirstRadioId = 1125 };
    static const int kRadioIds[17];
    static const int kKinds[17];

    explicit CEventKindDlg(QWidget* parent = nullptr);

    // The kind's radio button (the first when the kind has none).
    void SetKind(int kind);
    // The chosen kind after OK (a note when nothing matches).
    int GetKind() const;

    CPropEnum<EType> m_index{0, 0, 16};
};
