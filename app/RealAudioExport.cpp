/*
 * Runs a RealAudio encoding from the settings sheet to the finished files. ExportRealAudio drives
 * it: the sheet's pages write the user's choices into the job, the wave is rendered into a
 * temporary folder if the encoder loaded, and Encode turns the chosen formats into codes and hands
 * the library a request for each. The encoder works on the calling thread, so the progress box
 * depends on the events pumped while it reports. One cancelled flag is shared by the box, the
 * encoder's callback and the loop over the formats.
 */
#include "app/RealAudioExport.h"

#include "app/RealAudioPages.h"
#include "app/TunemillApp.h"
#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PropertySheet.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kSettingsCaption = 17113;  // "RealAudio Settings"
constexpr int kEncodingFormat = 17112;   // "Encoding %.128s..."

// The cut counts bytes: a 300-byte path keeps its first 260 bytes in a 260-byte field.
void CopyField(char* field, size_t size, const std::string& text)
{
    // Zero-padded; a text as long as the field keeps no terminating zero, as the layout allows.
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(size, text.size()));
}

// Qt stacks override cursors, so each set needs its restore; the scope pairs them.
struct SWaitCursor {
    SWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~SWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

CRealAudioExport::CRealAudioExport(const std::string& source, const std::string& destination,
                                   const std::string& encoderPath)
    : m_source(source), m_destination(destination), m_encoder(std::make_unique<CRealAudioEncoderDll>(encoderPath))
{
}

CRealAudioExport::~CRealAudioExport() = default;

int CRealAudioExport::RunSettings(QWidget* parent)
{
    // Both pages hold a reference to this job and write to it from OnKillActive, so nothing is
    // copied back here.
    CRealAudioSettingsDlg settings(*this);
    CRealAudioFormatsDlg formats(*this);
    CPropertySheet sheet(QString::fromUtf8(GetResString(GetResourceModule(), kSettingsCaption)), parent, 0);
    sheet.m_bHasHelp = true;
    sheet.m_bNoApply = true;
    sheet.AddPage(&settings);
    sheet.AddPage(&formats);
    return sheet.DoModal();
}

// Adds the radio button's index to the format's first code: 28.8 Music with Stereo (variant 3)
// gives 2 + 3 = 5. 28.8 Voice has no consecutive codes and is mapped by hand to 1 and 13. The
// variant must exist in the format's row, because it is not checked: 2 + 4 would already be the
// code of ISDN Mono.
int32_t CRealAudioExport::FormatCode(int format, int variant)
{
    switch (format) {
    case k144Music: return 14 + variant;
    case k288Music: return 2 + variant;
    case k56kMusic: return 16 + variant;
    case kIsdn: return 6 + variant;
    case kDualIsdn: return 8 + variant;
    case k144Voice: return 10 + variant;
    case k288Voice: return variant == 1 ? 13 : 1;
    default: return 0;
    }
}

SRealAudioRequest CRealAudioExport::BuildRequest(const std::string& output, int32_t code) const
{
    SRealAudioRequest r{};
    CopyField(r.source, sizeof r.source, m_source);
    CopyField(r.output, sizeof r.output, output);
    CopyField(r.title, sizeof r.title, m_title);
    CopyField(r.author, sizeof r.author, m_author);
    CopyField(r.copyright, sizeof r.copyright, m_copyright);
    r.format = code;
    r.reserved = 0;
    r.sixteen = 16;
    r.perfectPlay = m_perfectPlay ? 1 : 0;
    r.selectiveRecord = m_selectiveRecord ? 1 : 0;
    return r;
}

int CRealAudioExport::Encode(QWidget* mainWindow)
{
    m_message.clear();
    if (!m_encoder->IsLoaded()) {
        m_message = m_encoder->GetError();
        return encodeRefused;
    }
    // The voice formats first, then the music ones by speed.
    static const int kOrder[] = {k144Voice, k288Voice, k144Music, k288Music, k56kMusic, kIsdn, kDualIsdn};
    // The codes are collected before the box opens and before DoInit, so a refusal has nothing to
    // undo.
    std::vector<int32_t> codes;
    for (int f : kOrder)
        if (m_chosen[size_t(f)])
            codes.push_back(FormatCode(f, m_variant[size_t(f)]));
    if (codes.empty()) {
        m_message = "No RealAudio format is chosen.";
        return encodeRefused;
    }

    CRealAudioEncoderDll& dll = *m_encoder;
    // The flag lives in the library object, which outlasts one call; clearing it keeps an earlier
    // cancel from ending this run.
    dll.m_cancelled = false;
    CRealAudioProgressDlg box(mainWindow, &dll.m_cancelled, dll.DoAbort);
    box.show();
    // Lets the box paint itself before the encoder takes over this thread.
    QApplication::processEvents();
    struct SContext {
        CRealAudioProgressDlg* box;
        bool* cancelled;
    } context{&box, &dll.m_cancelled};
    // The lambdas capture nothing, so they convert to the plain C pointers the encoder expects;
    // the state travels through context, which lives on this stack frame until DoEncode has
    // returned.
    SRealAudioProgress progress{&context,
                                [](void* c, int percent) {
                                    static_cast<SContext*>(c)->box->SetPercent(percent);
                                    // The encoder works on this thread: the box's Cancel gets
                                    // through while it reports.
                                    QApplication::processEvents();
                                },
                                [](void* c) { return *static_cast<SContext*>(c)->cancelled ? 1 : 0; }};
    dll.DoInit(mainWindow);
    // A single format is written to the destination itself; with several, the destination becomes
    // a folder and the encoder names the files in it.
    if (codes.size() == 1) {
        SRealAudioRequest request = BuildRequest(m_destination, codes[0]);
        SWaitCursor wait;
        dll.DoEncode(&progress, &request);
    } else {
        QDir().mkpath(QString::fromStdString(m_destination));
        for (int32_t code : codes) {
            const char* name = dll.GetBWNFileName(code);
            const std::string output = m_destination + "/" + (name ? name : "");
            SRealAudioRequest request = BuildRequest(output, code);
            char text[200];
            std::snprintf(text, sizeof text, GetResString(GetResourceModule(), kEncodingFormat), output.c_str());
            box.SetText(QString::fromUtf8(text));
            {
                SWaitCursor wait;
                dll.DoEncode(&progress, &request);
            }
            // Checked after the encoder has returned: a cancel during the second of three formats
            // leaves the third unstarted, and control still reaches Finish and DoEnd.
            if (dll.m_cancelled)
                break;
        }
    }
    // Detaches the box from the flag before the result is read from it, so closing the box cannot
    // turn a finished job into a cancelled one.
    box.Finish();
    dll.DoEnd();
    return dll.m_cancelled ? encodeCancelled : encodeDone;
}

bool IsRealMediaPath(const std::string& path)
{
    const QString p = QString::fromStdString(path);
    return p.endsWith(QLatin1String(".rm"), Qt::CaseInsensitive) || p.endsWith(QLatin1String(".rts"), Qt::CaseInsensitive);
}

int ExportRealAudio(QWidget* parent, const std::string& destination, const std::string& encoderPath,
                    const std::function<bool(const std::string& wavePath)>& writeWave)
{
    // The source stays empty until the wave has a path in the temporary folder.
    CRealAudioExport job(std::string(), destination, encoderPath);
    if (job.RunSettings(parent) != IDOK)
        return -1;
    // Without an encoder the job refuses before any audio is rendered.
    QTemporaryDir folder;
    if (job.HasEncoder()) {
        job.m_source = folder.filePath(QStringLiteral("export.wav")).toStdString();
        if (!folder.isValid() || !writeWave || !writeWave(job.m_source))
            return -1;
    }
    // The folder must outlive this call: its destructor deletes the wave the encoder reads.
    const int result = job.Encode(parent);
    if (result == CRealAudioExport::encodeRefused) {
        if (CTunemillApp* app = CTunemillApp::Get())
            app->WarningMessageText(job.GetMessage());
        else
            WarningMessageText(QString::fromStdString(job.GetMessage()));
    }
    return result;
}
