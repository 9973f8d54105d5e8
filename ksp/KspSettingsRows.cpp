// The five Settings rows: each binds its arguments to the fields of an option page and stores them
// as that page's OK does.
#include "ksp/KspError.h"
#include "ksp/KspEval.h"
#include "ksp/KspHandlers.h"
#include "ksp/KspHost.h"
#include "ksp/KspSymbolTable.h"
#include "document/TunemillDoc.h"
#include "options/fields/MetroFields.h"
#include "options/fields/MidiFields.h"
#include "options/fields/MidiInputFields.h"
#include "options/fields/MidiOutFields.h"
#include "settings/RegKey.h"
#include "song/Seq.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

CSeq& SettingsSong(CKspSymbolTable& table, const char* name)
{
    CTunemillDoc* document = table.GetDocument();
    if (!document || !document->GetSong())
        KspRaise(KSP_ERR_MISC, name);
    return *document->GetSong();
}

// The ports a 1-based port field offers: 1 to the count, at least 1 (without ports the range would
// be empty and no value could be stored).
int PortMaximum()
{
    return std::max(1, IKspHost::Get().GetMidiOutPortCount());
}

KspValue Metronome(int count, char** tokens, CKspSymbolTable& table)
{
    CMetronome& m = SettingsSong(table, tokens[0]).GetMetronome();
    // Loaded first: the count-in unit is not one of the arguments and stays.
    CMetroFields f;
    f.Load(m, IKspHost::Get().GetMidiOutPortCount());
    KspBindArgumentList(count, tokens, table, f.ScriptOrder());
    f.Store(m);
    return KspValue::Long(1);
}

KspValue MidiThru(int count, char** tokens, CKspSymbolTable& table)
{
    CSeq& song = SettingsSong(table, tokens[0]);
    CMidiInputFields f;
    f.Load(song, -1, IKspHost::Get().GetMidiOutPortCount());
    KspBindArgumentList(count, tokens, table, f.EchoScriptOrder());
    CMidiEcho& echo = song.GetMidiEcho();
    f.StoreEcho(echo);
    CTunemillDoc& document = *table.GetDocument();
    document.Transport().ApplyEcho(echo);
    IKspHost::Get().SetLocalOnPort(f.m_localOn.m_value - 1, echo);
    // The echo reaches the current track's port and channel at once.
    document.UpdateTrackOutput(document.GetCurrentTrack());
    return KspValue::Long(1);
}

KspValue MidiOut(int count, char** tokens, CKspSymbolTable& table)
{
    CSeq& song = SettingsSong(table, tokens[0]);
    CMidiOutFields f;
    f.Load(song.GetMidiOutSettings());
    // The program's port is 1-based like the other rows' (the page itself offers 0 as well).
    f.m_syncPort.SetRange(1, PortMaximum());
    KspBindArgumentList(count, tokens, table, f.ScriptOrder());
    song.SetMidiOutSettings(f.Get());
    return KspValue::Long(1);
}

KspValue MidiIn(int count, char** tokens, CKspSymbolTable& table)
{
    CMidiInputFields f;
    KspBindArgumentList(count, tokens, table, f.ChannelScriptOrder());
    CSeq& song = SettingsSong(table, tokens[0]);
    CSeq::RecordFilter filter = song.GetRecordFilter();
    filter.channelMask = f.GetChannelMask();
    song.SetRecordFilter(filter);
    return KspValue::Long(1);
}

KspValue RecordFilter(int count, char** tokens, CKspSymbolTable& table)
{
    CMidiFields f;
    KspBindArguments(count, tokens, table, &f.m_notes, &f.m_keyAft, &f.m_controller, &f.m_patch, &f.m_chanAft,
                     &f.m_wheel, &f.m_sysx, &f.m_buffers, nullptr);
    CSeq& song = SettingsSong(table, tokens[0]);
    const uint32_t kinds = f.GetKindMask();
    CRegKey(nullptr, CRegKeyBase::modeCreate).SetDword("RxEventMask", kinds);
    CSeq::RecordFilter filter = song.GetRecordFilter();
    filter.kindMask = kinds;
    song.SetRecordFilter(filter);
    IKspHost::Get().SetRecordDefaults(filter.kindMask, filter.channelMask, f.m_sysx.m_value != 0, f.m_buffers.m_value);
    return KspValue::Long(1);
}

}  // namespace

KspValue KspSettings(int count, char** tokens, CKspSymbolTable& table)
{
    const char* name = tokens[0] + std::strlen("Settings");
    if (std::strcmp(name, "Metronome") == 0)
        return Metronome(count, tokens, table);
    if (std::strcmp(name, "MidiThru") == 0)
        return MidiThru(count, tokens, table);
    if (std::strcmp(name, "MidiOut") == 0)
        return MidiOut(count, tokens, table);
    if (std::strcmp(name, "MidiIn") == 0)
        return MidiIn(count, tokens, table);
    return RecordFilter(count, tokens, table);
}
