// Edit > Paste: puts the clipboard song into the song at a start time and a first destination
// track, repeated at an interval, blending with, replacing or sliding the material there. Replace
// and slide are done first by an owned slide-or-wipe command, undone after the paste.
#pragma once

#include <cstdint>

#include "QRVUtil/Dict.h"
#include "editing/Command.h"
#include "editing/PasteOptions.h"
#include "resources/CommandIds.h"

class CCmdSlideOrWipe;
class CEvent;
class CTrkEvtSelection;

class CCmdPaste : public CCommand {
public:
    using Existing = EPasteExisting;
    using Method = EPasteMethod;

    CCmdPaste() = default;
    ~CCmdPaste() override;

    const char* GetKspName() override { return "EditPaste40"; }
    int GetCommandId() override { return ID_EDIT_PASTE; }
    bool Undo() override;
    bool Redo() override;
    bool Execute(CSelection* selection) override;
    // A script's paste with an empty clipboard does nothing and is no error.
    bool ExecuteFromKsp(CSelection* selection, const std::vector<std::string>& args, std::string& error) override;
    bool KspBindArguments(const std::vector<std::string>& args, std::string& error) override;
    // The fourteen-argument form: every setting the dialog gave.
    bool GetKspArguments(std::vector<std::string>& args) override;
    // Replace and slide run their own command first.
    bool Do(CSelection* selection) override;
    bool Prepare(CSelection* selection, CDuperSwapper* swapper) override;
    bool Apply(CSelection* working) override;

    // Drops and drags: the fields set by the caller, the pasted material selected.
    bool RunWithoutDialog(CSelection* selection, bool swapperNotifies);

    // The Paste dialog, installed by the application; false for Cancel. Without one the
    // prepared settings are taken as they are.
    using DialogHook = bool (*)(CPasteOptions& options, CSeq* song);
    static void SetDialogHook(DialogHook hook);

    // The destination of a clipboard track; -1 when it has none in 0..255.
    int DestinationTrack(int clipboardTrack, int firstClipboardTrack) const;
    // Chromatic or diatonic transposition of one pasted note, keySig the key in force.
    static void TransposeNote(CEvent& note, bool chromatic, int amount, int keySig);

    int timeUnits = 0;
    int32_t start = 0;
    int firstTrack = 0;
    Existing existing = Existing::Blend;
    bool splitAudio = true;
    bool oneTrack = false;
    int32_t repetitions = 1;
    bool alignToMeasures = false;
    int32_t interval = 0;
    Method method = Method::NewClips;
    bool events = true;
    bool tempo = true;
    bool meterKey = true;
    bool markers = true;
    bool linkRepetitions = true;
    bool showDialog = true;
    bool chromatic = false;
    int transposition = 0;
    const CDict<int, int>* trackMap = nullptr;
    bool selectPasted = false;
    bool swapperNotifies = true;

private:
    void TakeOptions(const CPasteOptions& options);
    bool FitsTimeLimit(CSeq* song);
    bool PrepareSlideOrWipe(CSelection* selection);
    bool PasteEvents(CSeq* song);
    bool PasteMaps(CSeq* song);
    void TransposeClip(CStream* clip, CSeq* song);

    CCmdSlideOrWipe* m_slideOrWipe = nullptr;
    CSelection* m_selectionClone = nullptr;
    CSelection* m_savedSelection = nullptr;
    bool m_slidePrepared = false;
};
