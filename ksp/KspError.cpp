// Raising KSP errors and the text of their report.
#include "ksp/KspError.h"

#include "ksp/KspRunState.h"
#include "document/StatusText.h"
#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"

#include <cstdio>
#include <vector>

// Raises errors and words their report. A raise stores its detail in the run state and throws the
// bare code, so whoever catches it must read the detail before another raise replaces it.
void KspRaise(int code, const char* detail)
{
    // Stored before the throw, because a caller may pass the text of a temporary, as KspDll does,
    // which unwinding destroys.
    KspState().detail = detail ? detail : "";
    throw ErrorCode(code);
}

int KspArgumentError(const char* name)
{
    if (KspState().raising)
        KspRaise(KSP_ERR_ARG_COUNT, name);
    return 0;
}

const std::string& KspLastErrorDetail()
{
    return KspState().detail;
}

std::string KspErrorReport(int code, const std::string& detail)
{
    const char* text = GetResString(GetResourceModule(), kKspErrorTextBase + code);
    if (!text)
        text = "";
    char buffer[256];
    if (detail.empty()) {
        std::snprintf(buffer, sizeof buffer, "KSP Error %03d:\n  %s", code, text);
        return buffer;
    }
    // Tested after the empty case, so error 17 without a detail still gets the usual report.
    if (code == KSP_ERR_PROGRAM_ERROR) {
        char alone[129];
        CopyAtCharBoundary(alone, sizeof alone, detail);
        return alone;
    }
    std::snprintf(buffer, sizeof buffer, "KSP Error %03d:\n  %s\n", code, text);
    std::string head = buffer;
    if (head.size() >= 127)
        return head.substr(0, 127);
    // Counts the closing NUL: a head of 30 bytes leaves 98, so 97 of detail, 127 in all.
    std::vector<char> rest(128 - head.size());
    CopyAtCharBoundary(rest.data(), rest.size(), detail);
    return head + rest.data();
}
