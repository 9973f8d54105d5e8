// The base of every undoable edit command: duplicates what the command touches into a scratch
// song, lets the command edit the copies, swaps them in, and undoes and redoes by swapping again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "editing/UndoAction.h"

class CDuperSwapper;
class CFile;
class CSelection;
class CStream;
class CTrack;
class ISongDocument;

// Which argument a failed KspBindArguments refused (1-based), or 0 when it refused their count.
int KspRefusedArgument(const std::string& error, const std::vector<std::string>& args);

class CCommand : public CUndoAction {
public:
    CCommand() = default;
    ~CCommand() override;

    const char* GetName() override;
    bool CanUndo() override { return m_state == undoStateDone; }
    bool CanRedo() override { return m_state == undoStateUndone; }
    bool Undo() override;
    bool Redo() override;

    virtual const char* GetKspName() { return ""; }
    virtual int GetCommandId() = 0;
    // The interactive run; commands with options show them first. The base runs Do.
    virtual bool Execute(CSelection* selection);
    // The run from a script: the arguments bind to the options in the command's fixed order
    // (KspBindArguments), then Do. False when the arguments do not bind.
    virtual bool ExecuteFromKsp(CSelection* selection, const std::vector<std::string>& args, std::string& error);
    // False with the reason in error: a wrong count says "number of arguments", a refused value
    // begins "argument N" (1-based) or quotes the argument (KspRefusedArgument tells which).
    virtual bool KspBindArguments(const std::vector<std::string>& args, std::string& error);
    // The inverse: the options of the run just made as a script's arguments in that order
    // (numbers in decimal, texts quoted), so that a recorded script replays it. False for a
    // command a script cannot say.
    virtual bool GetKspArguments(std::vector<std::string>& /*args*/) { return false; }
    // Sets one option by name, for commands without a script form; false for an unknown name or
    // a value the option refuses.
    virtual bool SetOption(const std::string& name, const std::string& value, std::string& error);
    virtual bool CanAudition() { return true; }
    // The class id under which the command's presets are stored; the nil id for a command without
    // presets.
    virtual void GetPresetClassId(uint8_t id[16]);
    // Turns a preset of an earlier version into the current format written to out; the base
    // converts nothing.
    virtual bool ConvertLegacyPreset(const uint8_t* /*old*/, size_t /*size*/, CFile& /*out*/) { return false; }
    // Plays the command's effect on a short stretch and takes it back; a command may preview
    // otherwise.
    virtual bool Audition(ISongDocument* document);

    // Virtual for the commands that work on the song itself (Copy) or pick their own selection.
    // True also for a run that changed nothing (NoteNothingChanged): the command then stays new
    // and cannot undo, and is no undo step.
    virtual bool Do(CSelection* selection);
    virtual bool Prepare(CSelection* /*selection*/, CDuperSwapper* /*swapper*/) { return true; }
    virtual bool Apply(CSelection* /*working*/) { return false; }

    int GetState() const { return m_state; }
    CDuperSwapper* GetSwapper() const { return m_swapper; }

protected:
    // Said by Apply when it found nothing to change: Do then drops the copies and succeeds
    // without becoming an undo step (as Copy), so that no step undoes nothing.
    void NoteNothingChanged() { m_nothingChanged = true; }
    void NoteTrackInserted(CTrack* track);
    void DropTrackCopy(CTrack* copy);
    bool DropStreamCopy(CStream* copy);
    void NoteStreamInserted(CStream* clip);

private:
    CDuperSwapper* m_swapper = nullptr;
    int m_state = undoStateNew;
    bool m_nothingChanged = false;
};
