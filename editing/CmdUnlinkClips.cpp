/*
 * Takes the selected clips out of their link groups. Apply walks the streams of the working
 * selection, and OnStream either unlinks a clip on the spot or gathers it in m_collected, which
 * Apply then hands over as one new group.
 */
#include "editing/CmdUnlinkClips.h"

#include "QRVUtil/StringDictDict.h"
#include "editing/Selection.h"
#include "song/Stream.h"

namespace {

CCmdUnlinkClips::DialogHook g_unlinkClipsDialog = nullptr;
int g_dialogChoice = CCmdUnlinkClips::unlinkNewGroup;

} // namespace

void CCmdUnlinkClips::SetDialogHook(DialogHook hook)
{
    g_unlinkClipsDialog = hook;
}

const char* CCmdUnlinkClips::GetName()
{
    return GetResString(GetResourceModule(), 16577);
}

bool CCmdUnlinkClips::Execute(CSelection* selection)
{
    if (g_unlinkClipsDialog) {
        if (!g_unlinkClipsDialog(g_dialogChoice))
            return false;
        method.SetValue(static_cast<EUnlinkMethod>(g_dialogChoice));
    }
    return Do(selection);
}

bool CCmdUnlinkClips::Apply(CSelection* working)
{
    const EUnlinkMethod how = method.GetValue();
    if (how != unlinkNewGroup && how != unlinkIndependent)
        return false;
    // A walk that stopped early leaves its clips behind, and they would otherwise join this group.
    m_collected.RemoveAll();
    if (!working->ForEachStream(this, true))
        return false;
    // Independent clips were already unlinked during the walk, and an empty collection leaves
    // nothing to group.
    if (how == unlinkIndependent || m_collected.IsEmpty())
        return true;
    bool ok = UnlinkSelectedClips(m_collected);
    m_collected.RemoveAll();
    return ok;
}

int CCmdUnlinkClips::OnStream(CSelection* /*selection*/, CStream* clip)
{
    if (method.GetValue() == unlinkIndependent)
        return clip->Unlink() ? walkNext : walkStop;
    m_collected.Add(clip, false);
    return walkNext;
}
