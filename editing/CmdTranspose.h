// Transpose: shifts the keys of the selected notes and key aftertouch chromatically, or by scale
// steps in the key signature in force.
#pragma once

#include "editing/Command.h"
#include "editing/Selection.h"
#include "props/PropBool.h"
#include "props/PropPitchOfs.h"
#include "resources/CommandIds.h"

class CCmdTranspose : public CCommand, public IForEachEvent {
public:
    static constexpr int kCommandId = ID_EDIT_TRANSPOSE;

    const char* GetKspName() override { return "EditTranspose40"; }
    int GetCommandId() override { return kCommandId; }
    bool Execute(CSelection* selection) override;
    // amount, diatonic [, transpose audio]; diatonic is off for a selection with audio.
    bool KspBindArguments(const std::vector<std::string>& args, std::string& error) override;
    bool GetKspArguments(std::vector<std::string>& args) override;
    bool Apply(CSelection* working) override;
    int OnEvent(CSelection* selection, CStream* clip, int index) override;

    CPropPitchOfs m_amount{0, -127, 127};
    CPropBool m_diatonic{0};
    CPropBool m_transposeAudio{0};

    // A key outside 0..127 folded into range keeping its pitch class.
    static int FoldKey(int key);

private:
    CSeq* m_song = nullptr;
};
