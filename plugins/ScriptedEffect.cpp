/*
 * Runs one effect plug-in on a document's selection with settings given as text. The plug-in is
 * looked up in the audio or MIDI manager's list, its command is created, and the settings are
 * applied one by one before the command runs, so a bad one stops the effect from running at all. A
 * command that ran and can be undone passes to the document's undo history; until then it is owned
 * here and deleted on failure.
 */
#include "plugins/ScriptedEffect.h"

#include "document/TunemillDoc.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoHistory.h"
#include "plugins/CmdMidiFilter.h"
#include "plugins/PlugInClassId.h"
#include "plugins/PlugInManager.h"
#include "song/Seq.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <strings.h>

namespace {

// Ignores case, so a class id matches however its letters are typed.
bool SameText(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The command id of the entry the text names; -1 when none does.
int FindEntry(CPlugInManager& manager, bool audio, const std::string& text)
{
    // The text is turned into a class id whatever it holds; the result counts for audio entries
    // only.
    const MfxGuid byUri = ClassIdFromUri(text);
    for (int i = 0; i < manager.GetCount(); ++i) {
        const CPlugIn* e = manager.GetEntry(i);
        const MfxGuid& id = e->GetClassId();
        if (SameText(ClassIdText(id), text) || (audio && id == byUri) || (!audio && e->GetMenuName() == text))
            return manager.FirstCommandId() + i;
    }
    return -1;
}

bool ParseNumber(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    // The whole text must be a number: "3dB" stops at the d and is refused. errno is cleared first
    // because strtod sets it only on a range error.
    value = std::strtod(text.c_str(), &end);
    return *end == 0 && errno == 0 && std::isfinite(value);
}

bool ParseWhole(const std::string& text, int low, int high, int& value)
{
    double v = 0;
    // Accepts "2" and "2.0" but not "1.5". The range is tested before the cast, so a huge number
    // cannot overflow the int.
    if (!ParseNumber(text, v) || v != std::floor(v) || v < low || v > high)
        return false;
    value = static_cast<int>(v);
    return true;
}

bool SetControl(CPlugInObject& object, const std::string& name, const std::string& text, std::string& error)
{
    double value = 0;
    if (!ParseNumber(text, value)) {
        error = "bad value \"" + text + "\" for \"" + name + "\"";
        return false;
    }
    for (int i = 0; i < object.GetParamCount(); ++i) {
        const SPlugInParam* p = object.GetParamInfo(i);
        if (!p || (p->symbol != name && p->name != name))
            continue;
        // Out of range is an error here, where SetParam would hold the value to the range without
        // telling the caller.
        if (value < p->minimum || value > p->maximum) {
            error = "\"" + name + "\" takes " + std::to_string(p->minimum) + " to " + std::to_string(p->maximum);
            return false;
        }
        if (!object.SetParam(i, static_cast<float>(value))) {
            error = "\"" + name + "\" refused " + text;
            return false;
        }
        return true;
    }
    error = "the plug-in has no control \"" + name + "\"";
    return false;
}

} // namespace

bool RunScriptedEffect(CTunemillDoc& doc, bool audio, const std::string& plugIn, const EffectSettings& settings,
                       std::string& error)
{
    CSeq* song = doc.GetSong();
    if (!song) {
        error = "no song";
        return false;
    }
    // Waits for LV2 plug-ins still being read, so the lookup below sees the finished list.
    EnsurePlugInsEnumerated();
    CPlugInManager& manager = audio ? static_cast<CPlugInManager&>(CAudioPlugInManager::GetInstance())
                                    : static_cast<CPlugInManager&>(CMidiPlugInManager::GetInstance());
    const int id = FindEntry(manager, audio, plugIn);
    CPlugIn* entry = manager.GetPlugIn(id);
    if (!entry) {
        error = std::string("no ") + (audio ? "audio" : "MIDI") + " plug-in \"" + plugIn + "\"";
        return false;
    }
    CAudioPlugIn::SetSampleRate(song->GetSampleRate());
    CCommand* made = nullptr;
    if (!entry->Create(id, &made) || !made) {
        error = "the plug-in \"" + entry->GetMenuName() + "\" could not be started";
        return false;
    }
    auto* plugInCommand = dynamic_cast<CCmdPlugIn*>(made);
    // A command of another type is deleted here, since the unique_ptr below then holds null.
    if (!plugInCommand)
        delete made;
    std::unique_ptr<CCmdPlugIn> command(plugInCommand);
    if (!command || !command->GetObject()) {
        error = "the plug-in \"" + entry->GetMenuName() + "\" could not be started";
        return false;
    }
    command->SetDocument(&doc);
    for (const auto& [name, value] : settings) {
        // These three names are fields of the command for audio only; for a MIDI plug-in the same
        // name reaches its controls.
        if (audio && name == "mode") {
            if (!ParseWhole(value, 0, 2, command->mixMode)) {
                error = "mode: 0, 1 or 2";
                return false;
            }
        } else if (audio && name == "return") {
            if (!ParseWhole(value, 0, 254, command->returnTrack)) {
                error = "return: a track 0 to 254";
                return false;
            }
        } else if (audio && name == "keep") {
            int keep = 0;
            if (!ParseWhole(value, 0, 1, keep)) {
                error = "keep: 0 or 1";
                return false;
            }
            command->keepOriginal = keep != 0;
        } else if (!SetControl(*command->GetObject(), name, value, error)) {
            return false;
        }
    }
    auto* midi = dynamic_cast<CCmdMidiFilter*>(command.get());
    const bool done = midi ? midi->Run(doc.GetSelection()) : command->Do(doc.GetSelection());
    // Push gets the bare pointer and ownership is released only after it succeeds, so a refused
    // command is still deleted here.
    if (!done || !command->CanUndo() || !doc.GetUndoHistory().Push(command.get())) {
        error = "not performed";
        return false;
    }
    command.release();
    return true;
}
