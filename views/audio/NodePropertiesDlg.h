// "Node Properties": one node of a clip envelope as two numbers, its position in samples (fixed
// for the first node) and its value in hundredths, a volume in dB or a pan position in percent.
// The caller converts to and from the envelope's own values and makes the change.
#pragma once

#include "props/PropInt.h"
#include "props/PropIntFix100.h"
#include "ui/GenDialog.h"

#include <cstdint>

class CSeq;

class CNodePropertiesDlg : public CGenDialog {
public:
    enum { kTemplateId = 566, kTimeId = 1675, kValueId = 1676, kUnitId = 1776 };
    // The node kinds: the envelope's controller number.
    enum { kVolume = 7, kPan = 10 };
    // The largest volume: +6.02 dB, a gain of 2.
    static constexpr int32_t kMaxVolume = 602;
    static constexpr int32_t kPanLimit = 10000;

    // displayFormat is the view's; the time is edited in samples whatever it is.
    CNodePropertiesDlg(CSeq* song, int displayFormat, int32_t minimum, int32_t value, int32_t time, int kind,
                       bool timeEditable, QWidget* parent = nullptr);

    // After OK: the edited numbers (unchanged after Cancel).
    int32_t GetValue() const { return m_value.m_value; }
    int32_t GetTime() const { return m_time.m_value; }

protected:
    bool OnInitDialog() override;

private:
    int m_kind;
    bool m_timeEditable;
    CPropInt m_time;
    CPropIntFix100 m_value;
};
