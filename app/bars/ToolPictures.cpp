/*
 * Turns a command id into a toolbar icon by searching a fixed table of XPM images that are
 * compiled into the program. The images come in as arrays through the includes above the table, so
 * no picture file is read at run time. ToolPicture is the one way in; it builds a new icon on each
 * call and keeps no cache or other changing state.
 */
#include "app/bars/ToolPictures.h"

#include "resources/CommandIds.h"
#include "resources/pictures/ToolAudio.xpm"
#include "resources/pictures/ToolAutoShuttle.xpm"
#include "resources/pictures/ToolBigTime.xpm"
#include "resources/pictures/ToolConsole.xpm"
#include "resources/pictures/ToolCopy.xpm"
#include "resources/pictures/ToolCountInBeats.xpm"
#include "resources/pictures/ToolCountInMeasures.xpm"
#include "resources/pictures/ToolCut.xpm"
#include "resources/pictures/ToolEventList.xpm"
#include "resources/pictures/ToolFromNow.xpm"
#include "resources/pictures/ToolGoEnd.xpm"
#include "resources/pictures/ToolGoFrom.xpm"
#include "resources/pictures/ToolGoThru.xpm"
#include "resources/pictures/ToolHelp.xpm"
#include "resources/pictures/ToolInsertMarker.xpm"
#include "resources/pictures/ToolInsertTempo.xpm"
#include "resources/pictures/ToolLoopOnOff.xpm"
#include "resources/pictures/ToolLoopToSel.xpm"
#include "resources/pictures/ToolLyrics.xpm"
#include "resources/pictures/ToolMarkers.xpm"
#include "resources/pictures/ToolMeterKey.xpm"
#include "resources/pictures/ToolMetroAccent.xpm"
#include "resources/pictures/ToolMetroMidi.xpm"
#include "resources/pictures/ToolMetroPlay.xpm"
#include "resources/pictures/ToolMetroRecord.xpm"
#include "resources/pictures/ToolMetroSettings.xpm"
#include "resources/pictures/ToolMetroSpeaker.xpm"
#include "resources/pictures/ToolMidiFx.xpm"
#include "resources/pictures/ToolModules.xpm"
#include "resources/pictures/ToolNewTemplate.xpm"
#include "resources/pictures/ToolNextMarker.xpm"
#include "resources/pictures/ToolOpen.xpm"
#include "resources/pictures/ToolPanelcraft.xpm"
#include "resources/pictures/ToolPanic.xpm"
#include "resources/pictures/ToolPaste.xpm"
#include "resources/pictures/ToolPeaksOnly.xpm"
#include "resources/pictures/ToolPianoRoll.xpm"
#include "resources/pictures/ToolPlay.xpm"
#include "resources/pictures/ToolPlayMeters.xpm"
#include "resources/pictures/ToolPrevMarker.xpm"
#include "resources/pictures/ToolPrint.xpm"
#include "resources/pictures/ToolPunchToSel.xpm"
#include "resources/pictures/ToolRecord.xpm"
#include "resources/pictures/ToolRecordAuto.xpm"
#include "resources/pictures/ToolRecordMeters.xpm"
#include "resources/pictures/ToolRecordOptions.xpm"
#include "resources/pictures/ToolRedo.xpm"
#include "resources/pictures/ToolRewind.xpm"
#include "resources/pictures/ToolSave.xpm"
#include "resources/pictures/ToolSendMmc.xpm"
#include "resources/pictures/ToolSnapshot.xpm"
#include "resources/pictures/ToolStaff.xpm"
#include "resources/pictures/ToolStepRecord.xpm"
#include "resources/pictures/ToolStop.xpm"
#include "resources/pictures/ToolSyncAudio.xpm"
#include "resources/pictures/ToolSyncInternal.xpm"
#include "resources/pictures/ToolSyncMidi.xpm"
#include "resources/pictures/ToolSyncSmpte.xpm"
#include "resources/pictures/ToolSysx.xpm"
#include "resources/pictures/ToolTempo.xpm"
#include "resources/pictures/ToolTempoRatio1.xpm"
#include "resources/pictures/ToolTempoRatio2.xpm"
#include "resources/pictures/ToolTempoRatio3.xpm"
#include "resources/pictures/ToolThruNow.xpm"
#include "resources/pictures/ToolUndo.xpm"
#include "resources/pictures/ToolUpdateAuto.xpm"
#include "resources/pictures/ToolVideo.xpm"

#include <QIcon>
#include <QPixmap>

#include <iterator>

namespace {

// Ties one command to one image. It holds a bare pointer and owns nothing: the arrays have static
// storage, so the pointers stay valid for the whole run.
struct SPicture {
    // The key of the search. It is the same id that the bars give their buttons, so a button needs
    // no separate picture number.
    int id;
    // An XPM image as an array of strings, in the form that QPixmap's constructor takes. The extra
    // const lets the table point at arrays of constant or of plain string pointers alike.
    const char* const* xpm;
};

// The rows are in no sorted order and the search does not need one. A new picture takes two
// changes: an include for its XPM header and a row here that uses the array name declared in that
// header. If an id stood in two rows, the earlier row would win and the later one would have no
// effect. Two ids may share an image, since the search compares just the id.
const SPicture kPictures[] = {
    {ID_TEMPO_RATIO_1, ToolTempoRatio1_xpm},
    {ID_TEMPO_RATIO_2, ToolTempoRatio2_xpm},
    {ID_TEMPO_RATIO_3, ToolTempoRatio3_xpm},
    {ID_TRANSPORT_RECORD, ToolRecord_xpm},
    {ID_TRANSPORT_PLAY, ToolPlay_xpm},
    {ID_TRANSPORT_REWIND, ToolRewind_xpm},
    {ID_TRANSPORT_STOP, ToolStop_xpm},
    {ID_VIEW_EVENT_LIST, ToolEventList_xpm},
    {ID_VIEW_AUDIO, ToolAudio_xpm},
    {ID_VIEW_PIANO_ROLL, ToolPianoRoll_xpm},
    {ID_VIEW_CONSOLE, ToolConsole_xpm},
    {ID_TRANSPORT_RESET, ToolPanic_xpm},
    {ID_GO_PREVIOUS_MARKER, ToolPrevMarker_xpm},
    {ID_GO_NEXT_MARKER, ToolNextMarker_xpm},
    {ID_VIEW_MARKERS, ToolMarkers_xpm},
    {ID_SELECT_FROM_NOW, ToolFromNow_xpm},
    {ID_SELECT_THRU_NOW, ToolThruNow_xpm},
    {ID_VIEW_STAFF, ToolStaff_xpm},
    {ID_VIEW_LYRICS, ToolLyrics_xpm},
    {ID_VIEW_PANEL, ToolPanelcraft_xpm},
    {ID_VIEW_TEMPO, ToolTempo_xpm},
    {ID_VIEW_METER_KEY, ToolMeterKey_xpm},
    {ID_VIEW_SYSX, ToolSysx_xpm},
    {ID_VIEW_BIG_TIME, ToolBigTime_xpm},
    {ID_INSERT_TEMPO_CHANGE, ToolInsertTempo_xpm},
    {ID_INSERT_MARKER, ToolInsertMarker_xpm},
    {ID_STEP_RECORD, ToolStepRecord_xpm},
    {ID_AUTO_SHUTTLE, ToolAutoShuttle_xpm},
    {ID_RECORD_OPTIONS, ToolRecordOptions_xpm},
    {ID_VIEW_VIDEO, ToolVideo_xpm},
    {ID_GO_FROM, ToolGoFrom_xpm},
    {ID_GO_THRU, ToolGoThru_xpm},
    {ID_GO_END, ToolGoEnd_xpm},
    {ID_FILE_NEW_FROM_TEMPLATE, ToolNewTemplate_xpm},
    {ID_SYNC_INTERNAL, ToolSyncInternal_xpm},
    {ID_SYNC_MIDI, ToolSyncMidi_xpm},
    {ID_SYNC_AUDIO, ToolSyncAudio_xpm},
    {ID_SYNC_SMPTE, ToolSyncSmpte_xpm},
    {ID_TRANSPORT_LOOP, ToolLoopOnOff_xpm},
    {ID_SET_PUNCH_POINTS, ToolPunchToSel_xpm},
    {ID_CONSOLE_MODULES, ToolModules_xpm},
    {ID_CONSOLE_PEAKS_ONLY, ToolPeaksOnly_xpm},
    {ID_CONSOLE_PLAY_METERS, ToolPlayMeters_xpm},
    {ID_CONSOLE_RECORD_AUTOMATION, ToolRecordAuto_xpm},
    {ID_CONSOLE_SNAPSHOT, ToolSnapshot_xpm},
    {ID_SET_LOOP_POINTS, ToolLoopToSel_xpm},
    {ID_CONSOLE_UPDATE_AUTOMATION, ToolUpdateAuto_xpm},
    {ID_CONSOLE_RECORD_METERS, ToolRecordMeters_xpm},
    {ID_METRONOME_PLAY, ToolMetroPlay_xpm},
    {ID_METRONOME_RECORD, ToolMetroRecord_xpm},
    {ID_METRONOME_ACCENT, ToolMetroAccent_xpm},
    {ID_METRONOME_SPEAKER, ToolMetroSpeaker_xpm},
    {ID_METRONOME_MIDI, ToolMetroMidi_xpm},
    {ID_METRONOME_SETTINGS, ToolMetroSettings_xpm},
    {ID_COUNT_IN_MEASURES, ToolCountInMeasures_xpm},
    {ID_COUNT_IN_BEATS, ToolCountInBeats_xpm},
    {ID_CONSOLE_MIDI_FX, ToolMidiFx_xpm},
    {ID_SEND_MMC, ToolSendMmc_xpm},
    {ID_FILE_OPEN, ToolOpen_xpm},
    {ID_FILE_SAVE, ToolSave_xpm},
    {ID_FILE_PRINT, ToolPrint_xpm},
    {ID_EDIT_COPY, ToolCopy_xpm},
    {ID_EDIT_CUT, ToolCut_xpm},
    {ID_EDIT_PASTE, ToolPaste_xpm},
    {ID_EDIT_UNDO, ToolUndo_xpm},
    {ID_EDIT_REDO, ToolRedo_xpm},
    {ID_HELP_TOPICS, ToolHelp_xpm},
};

} // namespace

// Walks the table from the top and stops at the first match. ID_TEMPO_RATIO_1 is found at the
// first comparison, while ID_HELP_TOPICS is compared with every row before it. A match parses the
// XPM text into a new pixmap, so a caller that draws often does better to keep the icon than to
// ask again. As with any QPixmap, the application object has to exist before this is called.
QIcon ToolPicture(int id)
{
    for (const SPicture& p : kPictures)
        if (p.id == id)
            return QIcon(QPixmap(p.xpm));
    // An unknown id is not an error. A null icon gives a null pixmap, so CTransportBar::Create,
    // which paints the picture over white, would end up with a plain white face.
    return {};
}
