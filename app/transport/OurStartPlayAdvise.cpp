/*
 * Shows on the status line what a starting playback is waiting for and lets the user break it off.
 * Each callback returns the result of PollCancelKey to its caller, and all but the chase position
 * first make sure the cancel mode is on. The destructor ends that mode, so the object has to live
 * as long as the start does.
 */
#include "app/transport/OurStartPlayAdvise.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "app/CancelMode.h"
#include "app/MainFrame.h"
#include "app/TunemillApp.h"

#include <QString>

#include <cstdio>

namespace {

void EnterCancelMode()
{
    if (!IsCancelModeActive())
        BeginCancelMode();
}

} // namespace

COurStartPlayAdvise::COurStartPlayAdvise(int smpteFormat, bool foregroundForSmpte)
    : m_foregroundForSmpte(foregroundForSmpte ? 1 : 0), m_smpteFormat(smpteFormat)
{
    // The doubled percent signs come out single, so m_chaseFormat is the resource text followed by
    // four %02u fields for OnSmptePosition to fill: 1, 2, 3 and 4 give 01:02:03:04.
    std::snprintf(m_chaseFormat, sizeof m_chaseFormat, "%s %%02u:%%02u:%%02u:%%02u.",
                  GetResString(GetResourceModule(), 17203));
}

COurStartPlayAdvise::~COurStartPlayAdvise()
{
    if (IsCancelModeActive())
        EndCancelMode();
}

int COurStartPlayAdvise::OnCountIn(int beat)
{
    EnterCancelMode();
    // Beats count from 0 and are shown from 1. The stored beat starts at -1, so beat 0 is drawn as
    // 1 at once; further calls within the same beat only poll the key.
    if (beat != m_lastCountInBeat) {
        m_lastCountInBeat = beat;
        char text[160];
        std::snprintf(text, sizeof text, "%s %d", GetResString(GetResourceModule(), 17201), beat + 1);
        SetCancelModeText(QString::fromUtf8(text));
    }
    return PollCancelKey();
}

int COurStartPlayAdvise::OnWaitForMidiSync()
{
    EnterCancelMode();
    SetCancelModeText(QStringLiteral("Waiting for MIDI Sync"));
    return PollCancelKey();
}

int COurStartPlayAdvise::OnWaitForSmpte(int /*smpteFormat*/)
{
    EnterCancelMode();
    // The text follows the format given to the constructor, not the argument; values other than 0,
    // 1 and 2 read as 30 nondrop.
    const char* text = m_smpteFormat == 0   ? "Waiting for 24 Frame SMPTE/MTC"
                       : m_smpteFormat == 1 ? "Waiting for 25 Frame SMPTE/MTC"
                       : m_smpteFormat == 2 ? "Waiting for 30 Drop-frame SMPTE/MTC"
                                            : "Waiting for 30 Frame (Nondrop) SMPTE/MTC";
    SetCancelModeText(QString::fromUtf8(text));
    return PollCancelKey();
}

int COurStartPlayAdvise::OnSmptePosition(int hours, int minutes, int seconds, int frames)
{
    if (frames != m_lastChaseFrame) {
        // -1 means no position has been shown yet, so the window is brought forward once, at the
        // first position, and not again at every frame.
        if (m_lastChaseFrame == -1 && m_foregroundForSmpte)
            if (CTunemillApp* app = CTunemillApp::Get())
                if (CMainFrame* frame = app->GetMainFrame()) {
                    frame->raise();
                    frame->activateWindow();
                }
        char text[160];
        std::snprintf(text, sizeof text, m_chaseFormat, static_cast<unsigned>(hours), static_cast<unsigned>(minutes),
                      static_cast<unsigned>(seconds), static_cast<unsigned>(frames));
        SetCancelModeText(QString::fromUtf8(text));
        m_lastChaseFrame = frames;
    }
    return PollCancelKey();
}

int COurStartPlayAdvise::OnIdle()
{
    EnterCancelMode();
    return PollCancelKey();
}
