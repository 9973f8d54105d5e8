/*
 * Runs a modal sheet over four pages loaded with copies of the song's values, so the pages reach
 * the song through Apply, after OK. Apply writes the record filter, echo, MIDI out and metronome
 * settings, adds them as script rows while a recording runs, and stores the clock last, since a
 * new timebase must also be told to the views. The edited song is the active one from before the
 * sheet opens until Apply is done.
 */
#include "options/ProjectOptions.h"

#include <string>
#include <vector>

#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "editing/KspRecordText.h"
#include "options/ClockPropPage.h"
#include "options/MetroPropPage.h"
#include "options/MidiInputPropPage.h"
#include "options/MidiOutPropPage.h"
#include "platform/ui/Wnd.h"
#include "props/ScriptArgument.h"
#include "song/Seq.h"
#include "options/OptionsSheet.h"
#include "ui/ActiveSong.h"
#include "ui/UiStrings.h"

namespace {

int g_rememberedPage = 0;

// A page's values as the script row that sets them all, for a recording.
void RecordSettings(const char* row, const std::vector<CProperty*>& fields)
{
    std::vector<std::string> args;
    if (!KspIsRecording() || !ScriptArguments(fields, args))
        return;
    // The row is opened here and closed by the format below, so the values 1 and 0 give "(row 1
    // 0)". Passing the text as an argument keeps a percent sign in it from being read as a format.
    std::string form = std::string("(") + row;
    for (const std::string& arg : args)
        form += " " + arg;
    KspRecordText("%s)", form.c_str());
}

void Apply(CTunemillDoc& doc, const CMetroPropPage& metro, const CMidiInputPropPage& input,
           const CMidiOutPropPage& out, const CClockPropPage& clock)
{
    CSeq& song = *doc.GetSong();
    // The whole filter is read and written back so that its other parts survive the new channel
    // mask.
    CSeq::RecordFilter filter = song.GetRecordFilter();
    filter.channelMask = input.GetChannelMask();
    song.SetRecordFilter(filter);

    CMidiEcho& echo = song.GetMidiEcho();
    input.StoreEcho(echo);
    doc.Transport().ApplyEcho(echo);
    // The field counts ports from 1, so its 0 goes out as -1.
    doc.Transport().SetLocalOnPort(input.m_localOn.m_value - 1, &echo);
    // The echo reaches the current track's port and channel at once.
    doc.UpdateTrackOutput(doc.GetCurrentTrack());

    song.SetMidiOutSettings(out.Get());
    metro.Store(song.GetMetronome());

    // The pages are const here and the script orders hand out pointers to fields, so they point
    // into this copy, which must outlive both calls.
    CMidiInputFields inputFields = input;
    RecordSettings("SettingsMidiIn", inputFields.ChannelScriptOrder());
    RecordSettings("SettingsMidiThru", inputFields.EchoScriptOrder());
    CMidiOutFields outFields = out;
    RecordSettings("SettingsMidiOut", outFields.ScriptOrder());
    CMetroFields metroFields = metro;
    RecordSettings("SettingsMetronome", metroFields.ScriptOrder());

    // Has to be read before the clock is stored, or the change could not be detected.
    const int oldTimebase = song.GetTimebase();
    clock.Store(song);
    // Every event was rescaled: the views hear it (hint 14) or they measure in the old ticks. The
    // sheet still leaves the modified flag as it was.
    if (song.GetTimebase() != oldTimebase) {
        const bool modified = doc.IsModified();
        // New timebase in the high 16 bits, old one in the low: from 120 to 480 gives 480 * 65536
        // + 120 = 31457400.
        doc.NotifyViews(nullptr, hintTimebase,
                        static_cast<intptr_t>((static_cast<uint32_t>(song.GetTimebase()) << 16) |
                                              static_cast<uint32_t>(oldTimebase & 0xFFFF)));
        doc.SetModifiedFlag(modified);
    }
}

}  // namespace

int GetProjectOptionsPage() { return g_rememberedPage; }

int RunProjectOptions(CTunemillDoc& doc, int startPage, QWidget* parent)
{
    CSeq* song = doc.GetSong();
    if (!song)
        return IDCANCEL;
    const IPlayTransport& transport = doc.Transport();
    const int ports = transport.GetMidiOutPortCount();
    CMetroPropPage metro;
    metro.Load(song->GetMetronome(), ports);
    CMidiInputPropPage input;
    input.Load(*song, transport.GetLocalOnPort(), ports);
    CMidiOutPropPage out;
    out.Load(song->GetMidiOutSettings());
    CClockPropPage clock;
    clock.Load(*song);

    // The pages' time and pitch fields read and write in this song.
    CSeq* const previous = GetActiveSong();
    SetActiveSong(song);
    const bool remembered = startPage < 0;
    const QString title = LoadUiString(17162);
    COptionsSheet sheet(&doc, title, parent, remembered ? g_rememberedPage : startPage);
    // The order of these calls sets the page numbers that startPage and the remembered page use: 0
    // metronome, 1 input, 2 out, 3 clock.
    sheet.AddPage(&metro);
    sheet.AddPage(&input);
    sheet.AddPage(&out);
    sheet.AddPage(&clock);
    const int result = sheet.DoModal();
    if (remembered)
        g_rememberedPage = sheet.GetClosingPage();
    if (result == IDOK)
        Apply(doc, metro, input, out, clock);
    SetActiveSong(previous);
    return result;
}
