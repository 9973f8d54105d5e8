#include "app/bars/ToolPictures.h"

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

struct SPicture {
    int id;
    const char* const* xpm;
};

const SPicture kPictures[] = {
    {32774, ToolTempoRatio1_xpm},
    {32775, ToolTempoRatio2_xpm},
    {32776, ToolTempoRatio3_xpm},
    {32796, ToolRecord_xpm},
    {32797, ToolPlay_xpm},
    {32798, ToolRewind_xpm},
    {32799, ToolStop_xpm},
    {32801, ToolEventList_xpm},
    {32802, ToolAudio_xpm},
    {32803, ToolPianoRoll_xpm},
    {32809, ToolConsole_xpm},
    {32822, ToolPanic_xpm},
    {32823, ToolPrevMarker_xpm},
    {32824, ToolNextMarker_xpm},
    {32826, ToolMarkers_xpm},
    {32848, ToolFromNow_xpm},
    {32849, ToolThruNow_xpm},
    {32875, ToolStaff_xpm},
    {32876, ToolLyrics_xpm},
    {32877, ToolPanelcraft_xpm},
    {32882, ToolTempo_xpm},
    {32883, ToolMeterKey_xpm},
    {32885, ToolSysx_xpm},
    {32886, ToolBigTime_xpm},
    {32893, ToolInsertTempo_xpm},
    {32895, ToolInsertMarker_xpm},
    {32899, ToolStepRecord_xpm},
    {32900, ToolAutoShuttle_xpm},
    {32901, ToolRecordOptions_xpm},
    {32904, ToolVideo_xpm},
    {32906, ToolGoFrom_xpm},
    {32907, ToolGoThru_xpm},
    {32909, ToolGoEnd_xpm},
    {32947, ToolNewTemplate_xpm},
    {32949, ToolSyncInternal_xpm},
    {32950, ToolSyncMidi_xpm},
    {32951, ToolSyncAudio_xpm},
    {32952, ToolSyncSmpte_xpm},
    {32953, ToolLoopOnOff_xpm},
    {32976, ToolPunchToSel_xpm},
    {32981, ToolModules_xpm},
    {32989, ToolPeaksOnly_xpm},
    {32990, ToolPlayMeters_xpm},
    {33012, ToolRecordAuto_xpm},
    {33013, ToolSnapshot_xpm},
    {33022, ToolLoopToSel_xpm},
    {33029, ToolUpdateAuto_xpm},
    {33050, ToolRecordMeters_xpm},
    {33137, ToolMetroPlay_xpm},
    {33138, ToolMetroRecord_xpm},
    {33139, ToolMetroAccent_xpm},
    {33147, ToolMetroSpeaker_xpm},
    {33148, ToolMetroMidi_xpm},
    {33149, ToolMetroSettings_xpm},
    {33151, ToolCountInMeasures_xpm},
    {33152, ToolCountInBeats_xpm},
    {33154, ToolMidiFx_xpm},
    {33265, ToolSendMmc_xpm},
    {57601, ToolOpen_xpm},
    {57603, ToolSave_xpm},
    {57607, ToolPrint_xpm},
    {57634, ToolCopy_xpm},
    {57635, ToolCut_xpm},
    {57637, ToolPaste_xpm},
    {57643, ToolUndo_xpm},
    {57644, ToolRedo_xpm},
    {57667, ToolHelp_xpm},
};

} // namespace

QIcon ToolPicture(int id)
{
    for (const SPicture& p : kPictures)
        if (p.id == id)
            return QIcon(QPixmap(p.xpm));
    return {};
}
