#include "app/AudioDataCommands.h"

#include "app/GenFileDialog.h"
#include "audio/AudDocument.h"
#include "audio/AudEngine.h"
#include "document/TunemillDoc.h"
#include "editing/ClipboardSong.h"
#include "editing/Hints.h"
#include "editing/UndoHistory.h"
#include "editing/dialogs/ChangeAudioFormatDlg.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"
#include "song/Seq.h"
#include "song/WriteAllAudio.h"
#include "ui/MsgBox.h"
#include "ui/PercentDoneDlg.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

constexpr int kProceed = 102, kScanningTracks = 16843, kCannotWrite = 16884, kAudioDataOutOfMemory = 17146;

// The percent-done box over the parent, "Scanning tracks", one step per track.
class CPercentProgress : public IAudioRewriteProgress {
public:
    explicit CPercentProgress(QWidget* parent) : m_parent(parent) {}
    ~CPercentProgress() override { Close(); }
    bool Report(int done, int total) override
    {
        if (total == 0) {
            Close();
            return true;
        }
        m_open = true;
        return UpdatePercentDoneDlg(m_parent, done, total, LoadResText(kScanningTracks), true) != 0;
    }
    void Close()
    {
        if (m_open)
            UpdatePercentDoneDlg(m_parent, 0, 0, QString(), false);
        m_open = false;
    }

private:
    QWidget* m_parent;
    bool m_open = false;
};

// The warning; then the clipboard and the undo history go, and the song counts as changed.
bool Proceed(CTunemillDoc& doc)
{
    if (MsgBoxOkCancel(kProceed, MB_ICONWARNING) != IDOK)
        return false;
    doc.GetUndoHistory().Clear();
    CClipboardSong::Get().Clear();
    doc.SetModifiedFlag(true);
    return true;
}

// Runs the rewrite with the box; the box is gone when it returns, whatever happened.
bool Rewrite(CTunemillDoc& doc, QWidget* parent, int bits, bool dither)
{
    CPercentProgress progress(parent);
    bool cancelled = false;
    AudSetLastError(AUD_ERR_NONE);
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    CSeq& song = *doc.GetSong();
    const bool ok = bits ? ChangeAudioFormat(song, bits, dither, &progress, &cancelled)
                         : CompactAudioData(song, &progress, &cancelled);
    QGuiApplication::restoreOverrideCursor();
    progress.Close();
    if (!ok) {
        // Any failure but memory is the disk's: the engine writes nothing else.
        WarningMessageText(LoadResText(AudGetLastError() == AUD_ERR_NO_MEMORY ? kAudioDataOutOfMemory : kCannotWrite));
    }
    doc.NotifyViews(nullptr, hintAudioData, 0);
    return ok;
}

} // namespace

bool RunCompactAudioData(CTunemillDoc& doc, QWidget* parent)
{
    if (!Proceed(doc))
        return true;
    return Rewrite(doc, parent, 0, false);
}

bool RunChangeAudioFormat(CTunemillDoc& doc, QWidget* parent)
{
    CAudDocument* audio = doc.GetSong()->GetAudDocument();
    const int index = audio && audio->GetBitDepth() == 16 ? 1 : 0;
    CChangeAudioFormatDlg dialog(1, index, parent);
    if (dialog.DoModal() != IDOK || !Proceed(doc))
        return true;
    return Rewrite(doc, parent, dialog.GetBits(), dialog.GetDither() != 0);
}
