// "Meter/Key Signature": the measure, beats and beat value of a meter change and its key. In
// insert mode the measure is free; in change mode it is the change's own and cannot be edited.
// Reading the controls back tells the caller whether the meter and whether the key changed.
#pragma once

#include "props/PropInt.h"
#include "song/MeterKeyMap.h"
#include "ui/GenDialog.h"

#include <climits>

class CSeq;

class CMeterKeyDlg : public CGenDialog {
public:
    enum { kTemplateId = 431, kMeasureId = 1278, kBeatsId = 1279, kBeatValueId = 1280, kKeyId = 1281,
           kMeasureLabelId = 1698, kHelpId = 57670 };
    static constexpr int kHelpContext = 131503;

    // entry is read as the dialog opens and written on OK; the flags may be null.
    CMeterKeyDlg(MeterKeyEntry& entry, bool insert, int* meterChanged, int* keyChanged, QWidget* parent = nullptr);

    CPropInt m_measure{1, 1, INT32_MAX};
    CPropInt m_beats{4, 1, 99};

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    bool m_insert;
    MeterKeyEntry* m_entry;
    int* m_meterChanged;
    int* m_keyChanged;
};

// Insert > Meter/Key Change: the dialog on the change in force at the song's Now time (its own
// measure kept); on OK that entry is inserted as one undo step "Change Meter/Key" (replacing a
// change of the same measure). False when cancelled or when the step could not be made (then
// the map is unchanged and nothing is said).
bool RunMeterKeyChangeDialog(CSeq* song, QWidget* parent = nullptr);
