/*
 * Commits a widget recording in two steps: Prepare duplicates every track, and Apply has the
 * recorder write its moves into the working selection's song, failing when there is no recorder or
 * selection.
 */
#include "views/panel/CmdWidgetRecord.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "editing/Selection.h"
#include "panels/model/PanelRecording.h"
#include "views/panel/CmdWidgetSnapShot.h"

namespace {
constexpr int kStrRecording = 17198;
}

const char* CCmdWidgetRecord::GetName()
{
    return GetResString(GetResourceModule(), kStrRecording);
}

bool CCmdWidgetRecord::Prepare(CSelection* selection, CDuperSwapper* swapper)
{
    return DuplicateEveryTrack(selection, swapper);
}

bool CCmdWidgetRecord::Apply(CSelection* working)
{
    return m_recorder && working && m_recorder->ApplyTo(working->GetSong());
}
