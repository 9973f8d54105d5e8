/*
 * Turns a command id into an icon built from picture data that the included XPM files compile into
 * the program, so no picture is loaded from disk at run time. One constant table pairs ids with
 * pictures, and a lookup walks it from the top.
 */
#include "app/ToolPictures.h"

#include "resources/pictures/ToolAudio.xpm"
#include "resources/pictures/ToolBigTime.xpm"
#include "resources/pictures/ToolConsole.xpm"
#include "resources/pictures/ToolCopy.xpm"
#include "resources/pictures/ToolCut.xpm"
#include "resources/pictures/ToolEventList.xpm"
#include "resources/pictures/ToolGoEnd.xpm"
#include "resources/pictures/ToolHelp.xpm"
#include "resources/pictures/ToolLyrics.xpm"
#include "resources/pictures/ToolMarkers.xpm"
#include "resources/pictures/ToolMeterKey.xpm"
#include "resources/pictures/ToolNewTemplate.xpm"
#include "resources/pictures/ToolOpen.xpm"
#include "resources/pictures/ToolPanelcraft.xpm"
#include "resources/pictures/ToolPanic.xpm"
#include "resources/pictures/ToolPaste.xpm"
#include "resources/pictures/ToolPianoRoll.xpm"
#include "resources/pictures/ToolPlay.xpm"
#include "resources/pictures/ToolPrint.xpm"
#include "resources/pictures/ToolRecord.xpm"
#include "resources/pictures/ToolRedo.xpm"
#include "resources/pictures/ToolRewind.xpm"
#include "resources/pictures/ToolSave.xpm"
#include "resources/pictures/ToolStaff.xpm"
#include "resources/pictures/ToolStop.xpm"
#include "resources/pictures/ToolSysx.xpm"
#include "resources/pictures/ToolTempo.xpm"
#include "resources/pictures/ToolUndo.xpm"
#include "resources/pictures/ToolVideo.xpm"

#include <QIcon>
#include <QPixmap>

#include <iterator>

namespace {

struct SPicture {
    int id;
    // Borrowed: points at the text rows of an included XPM array, which lasts as long as the
    // program, so nothing frees it.
    const char* const* xpm;
};

// An id should stand here once, since the search stops at its first match and a second entry would
// never be reached. The ascending order helps the reader only.
const SPicture kPictures[] = {
    {32796, ToolRecord_xpm},
    {32797, ToolPlay_xpm},
    {32798, ToolRewind_xpm},
    {32799, ToolStop_xpm},
    {32801, ToolEventList_xpm},
    {32802, ToolAudio_xpm},
    {32803, ToolPianoRoll_xpm},
    {32809, ToolConsole_xpm},
    {32822, ToolPanic_xpm},
    {32826, ToolMarkers_xpm},
    {32875, ToolStaff_xpm},
    {32876, ToolLyrics_xpm},
    {32877, ToolPanelcraft_xpm},
    {32882, ToolTempo_xpm},
    {32883, ToolMeterKey_xpm},
    {32885, ToolSysx_xpm},
    {32886, ToolBigTime_xpm},
    {32904, ToolVideo_xpm},
    {32909, ToolGoEnd_xpm},
    {32947, ToolNewTemplate_xpm},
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

// Builds a new pixmap at each call and keeps none, so a caller that needs the icon often should
// hold on to it. QPixmap needs the QGuiApplication to exist first.
QIcon ToolPicture(int id)
{
    for (const SPicture& p : kPictures)
        if (p.id == id)
            return QIcon(QPixmap(p.xpm));
    // An id without a picture, such as 32800, gives a null icon, which the caller can test with
    // isNull().
    return {};
}
