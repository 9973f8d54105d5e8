// The report of the audio engine's last error: what each status and result word shows, and that
// a cancel or no error shows nothing.
#include <gtest/gtest.h>

#include "audio/AudEngine.h"
#include "editing/AudEngineError.h"
#include "editing/EditWarning.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_warnings;
// Copies the text, so the warning's pointer need not outlive the call. The list is not emptied
// anywhere, so the report test counts on starting with it empty.
void RecordWarning(const char* text) { g_warnings.push_back(text); }

} // namespace

TEST(AudEngineError, EachErrorShowsItsText)
{
    // Two of the result words below share this text behind their different first lines.
    const std::string format =
        "This filter does not support the current audio format.  It may require a different number of channels "
        "(e.g., stereo instead of mono) or a different sample rate.";
    // The result is kept unsigned because words such as 0x80004005 do not fit a signed 32-bit
    // initializer; the cast to int32_t comes at the call. A cancel gives no text even with a
    // failing result word. The ENOSPC row puts the errno in the low 16 bits: 0x80070000 with 28
    // gives the 0x8007001C shown.
    struct Case {
        int status;
        uint32_t code;
        uint32_t result;
        std::string text;
    } cases[] = {
        {AUD_ERR_NONE, 0, 0, ""},
        {AUD_ERR_CANCELLED, 0, 0x80004005u, ""},
        {AUD_ERR_DISK_FULL, 262, 0, "Unable to write output file.  The audio disk may be full."},
        {AUD_ERR_DISK_FULL, 17146, 0, "Out of memory."}, // any other code is a string id
        {AUD_ERR_WRITE, 0, 0x80070057u, "An invalid parameter was given to this command."},
        {AUD_ERR_WRITE, 0, 0x80040207u, "DirectShow Error [0x80040207]\r\n\n" + format},
        {AUD_ERR_WRITE, 0, 0x8004022Au, "DirectShow Error [0x8004022A]\r\n\n" + format},
        {AUD_ERR_WRITE, 0, 0x80040210u, "DirectShow Error [0x80040210]\r\n\n"},
        {AUD_ERR_WRITE, 0, 0x80070005u, "Allowed number of audio effects exceeded.\n\nPlease remove one first."},
        {AUD_ERR_WRITE, 0, 0x80070000u | ENOSPC, "Win32 Error [0x8007001C]\r\n\n" + std::string(std::strerror(ENOSPC))},
        {AUD_ERR_WRITE, 0, 0x80004005u,
         "An unknown error occurred during processing, possibly caused by an invalid parameter."},
        {AUD_ERR_WRITE, 0, 0x8000FFFFu, "Out of memory."},
        // Our engine's failures without a result word.
        {AUD_ERR_NO_MEMORY, 0, 0, "Out of memory."},
        {AUD_ERR_BAD_FILE, 0, 0, "An unknown error occurred during processing, possibly caused by an invalid parameter."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AudioEngineErrorText(c.status, c.code, static_cast<int32_t>(c.result)), c.text);
    }
}

TEST(AudEngineError, TheReportShowsTheLastErrorOnceAndFails)
{
    SetEditWarningHook(RecordWarning);
    // Only a status is set here, yet the report shows the same text as the table's row with code
    // 262.
    AudSetLastError(AUD_ERR_DISK_FULL);
    EXPECT_FALSE(ReportAudioEngineError());
    AudSetLastError(AUD_ERR_CANCELLED);
    // A cancel also returns false, but it adds no warning, so the list checked below has one
    // entry.
    EXPECT_FALSE(ReportAudioEngineError());
    // The hook and the last error are global, so both are reset before the check to leave nothing
    // behind for later tests.
    SetEditWarningHook(nullptr);
    AudSetLastError(AUD_ERR_NONE);
    EXPECT_EQ(g_warnings, std::vector<std::string>{"Unable to write output file.  The audio disk may be full."});
}
