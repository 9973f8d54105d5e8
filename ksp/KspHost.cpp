// The installed KSP host and the default one.
#include "ksp/KspHost.h"

#include "document/DocFile.h"
#include "document/TunemillDoc.h"
#include "settings/UserPath.h"

#include <chrono>

namespace {
IKspHost g_default;
IKspHost* g_host = &g_default;
}  // namespace

bool IKspHost::IsSongPlaying(CTunemillDoc* document)
{
    // A null document counts as not playing.
    return document && document->Transport().IsSongPlaying(document->GetSong());
}

uint32_t IKspHost::GetTickCount()
{
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so the count wraps after about 49.7 days; differences must
    // be taken in unsigned arithmetic, as KspDelay does.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool IKspHost::SaveSongDocument(CTunemillDoc& document, const std::string& path)
{
    return OnSaveDocument(document, path);
}

CUserPath& IKspHost::GetKspFolder()
{
    static CUserPath folder(0, "KspFolder");
    return folder;
}

IKspHost& IKspHost::Get()
{
    return *g_host;
}

void IKspHost::Install(IKspHost* host)
{
    // Only the pointer is kept: the caller owns the host and must keep it alive until another is
    // installed.
    g_host = host ? host : &g_default;
}
