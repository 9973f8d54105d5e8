/*
 * Sends a song's system-exclusive banks through its transport and reports how far the send has
 * got. The single-bank and all-banks sends refuse while the transport runs, then hand the
 * transport a progress object that turns byte counts into the percent box and status line and can
 * stop the send. Auto-send banks go out through the same loop as the all-banks send, but only
 * after a per-document decision kept in one map, which is reused until it is changed or forgotten.
 */
#include "views/base/SysxSend.h"

#include "document/DocReports.h"
#include "document/TunemillDoc.h"
#include "platform/ui/MessageBox.h"
#include "settings/RegKey.h"
#include "song/Seq.h"
#include "song/SysxBank.h"
#include "ui/PercentDoneDlg.h"
#include "ui/UiStrings.h"
#include "views/base/AskAutoSendDlg.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"

#include <cstdio>
#include <map>

namespace {

enum {
    kStrNotWhilePlaying = 16405,
    kStrSendProblem = 16407,
    kStrSendCaption = 16629,
    kStrSendStatus = 16630,
};

// Documents are forgotten when they close, so an address never carries an old decision.
std::map<const CTunemillDoc*, int>& Decisions()
{
    static std::map<const CTunemillDoc*, int> decisions;
    return decisions;
}

bool TransportRunning(CSeq* song)
{
    return SongTransport(song).IsRunning();
}

void Warn(int id)
{
    const QString text = LoadUiString(id);
    // Without an installed view host the warning is shown directly.
    if (IViewHost* host = IViewHost::GetInstalled())
        host->WarningMessageText(text.toStdString());
    else
        WarningMessageText(text);
}

CSysxBank* BankAt(CSeq* song, int slot)
{
    CSysxBank* bank = nullptr;
    if (!song || !song->GetSysxBanks().Lookup(slot, bank))
        return nullptr;
    return bank;
}

}  // namespace

void ScaleSysxProgress(unsigned long done, unsigned long total, unsigned long& scaledDone, unsigned long& scaledTotal)
{
    scaledDone = done;
    scaledTotal = total;
    // Halving both keeps the ratio: 150000 of 200000 becomes 75000 of 100000, then 37500 of 50000,
    // which fits.
    while (scaledTotal > 65535) {
        scaledDone >>= 1;
        scaledTotal >>= 1;
    }
}

CSysxSendProgress::CSysxSendProgress(unsigned long total, bool showProgress)
    : m_total(total ? total : 1), m_showProgress(showProgress)
{
}

CSysxSendProgress::~CSysxSendProgress()
{
    if (m_showProgress)
        UpdatePercentDoneDlg(nullptr, 0, 0, QString(), false);
    DocStatusText(std::string());
    m_lastShown = static_cast<unsigned long>(-1);
}

void CSysxSendProgress::SetProps(int bank, unsigned long offset)
{
    m_bank = bank;
    m_offset = offset;
}

bool CSysxSendProgress::OnCheckContinue(int bytesSent)
{
    // A negative count is taken as zero; adding the bytes of the earlier banks makes the count
    // cover the whole send.
    const unsigned long n = static_cast<unsigned long>(bytesSent < 0 ? 0 : bytesSent) + m_offset;
    if (m_showProgress) {
        unsigned long done = 0, total = 0;
        ScaleSysxProgress(n, m_total, done, total);
        if (!UpdatePercentDoneDlg(nullptr, static_cast<int64_t>(done), static_cast<int64_t>(total),
                                  LoadUiString(kStrSendCaption), true))
            return false;
    }
    // A repeated count leaves the status line alone; the initial -1 lets even a first count of 0
    // through.
    if (n != m_lastShown) {
        char text[160];
        std::snprintf(text, sizeof text, LoadUiString(kStrSendStatus).toUtf8().constData(), m_bank, n, m_total);
        DocStatusText(text);
        m_lastShown = n;
    }
    return true;
}

bool SendSysxBank(CSeq* song, int slot)
{
    if (TransportRunning(song)) {
        Warn(kStrNotWhilePlaying);
        return false;
    }
    CSysxBank* bank = BankAt(song, slot);
    if (!bank || bank->GetLength() == 0)
        return false;
    CSysxSendProgress progress(static_cast<unsigned long>(bank->GetLength()), true);
    progress.SetProps(slot, 0);
    const int result = SongTransport(song).SendSysxBank(*bank, &progress);
    // A cancelled send also returns false, but without a warning.
    if (result == CSysxTransfer::sendRefused)
        Warn(kStrSendProblem);
    return result == CSysxTransfer::sendOk;
}

namespace {

// The banks of the slots the filter takes, in slot order, as one send; a bank without a usable
// port counts as sent.
template <class Filter>
void SendBanksInOrder(CSeq* song, bool showProgress, Filter take)
{
    // The progress needs the total before the first bank goes out, so the slots are walked twice;
    // the filter has to pick the same banks both times.
    unsigned long sum = 0;
    for (int slot = 0; slot < 256; ++slot)
        if (CSysxBank* bank = BankAt(song, slot); bank && take(bank))
            sum += static_cast<unsigned long>(bank->GetLength());
    if (sum == 0)
        return;
    CSysxSendProgress progress(sum, showProgress);
    unsigned long earlier = 0;
    for (int slot = 0; slot < 256; ++slot) {
        CSysxBank* bank = BankAt(song, slot);
        if (!bank || !take(bank))
            continue;
        // With banks of 100 and 50 bytes the second gets offset 100, so 20 bytes into it the
        // status line counts 120 of 150.
        progress.SetProps(slot, earlier);
        const int result = SongTransport(song).SendSysxBank(*bank, &progress);
        if (result == CSysxTransfer::sendCancelled || result == CSysxTransfer::sendRefused)
            break;
        // Reached for every result other than cancelled or refused, so a skipped bank still
        // advances the count by its full length.
        earlier += static_cast<unsigned long>(bank->GetLength());
    }
}

}  // namespace

void SendAllSysxBanks(CSeq* song)
{
    if (TransportRunning(song)) {
        Warn(kStrNotWhilePlaying);
        return;
    }
    SendBanksInOrder(song, true, [](const CSysxBank*) { return true; });
}

int GetSysxAutoSendDecision(const CTunemillDoc* doc)
{
    auto it = Decisions().find(doc);
    return it == Decisions().end() ? kAutoSendUndecided : it->second;
}

void SetSysxAutoSendDecision(const CTunemillDoc* doc, int decision)
{
    Decisions()[doc] = decision;
}

void ForgetSysxAutoSendDecision(const CTunemillDoc* doc)
{
    Decisions().erase(doc);
}

bool GetAskSysxAutoSend()
{
    return CRegKey().GetDword("AskSysxAutoSend", 1) != 0;
}

void SetAskSysxAutoSend(bool ask)
{
    CRegKey(nullptr, CRegKey::modeCreate).SetDword("AskSysxAutoSend", ask ? 1 : 0);
}

bool AskAutoSendBanks(CTunemillDoc* doc, QWidget* parent)
{
    if (!doc || !doc->GetSong())
        return false;
    // Adds an undecided entry when the document has none yet.
    int& decision = Decisions()[doc];
    if (decision != kAutoSendUndecided)
        return decision == kAutoSendYes;
    bool any = false;
    for (int slot = 0; slot < 256 && !any; ++slot)
        if (CSysxBank* bank = BankAt(doc->GetSong(), slot))
            any = bank->GetAutoSend() != 0;
    if (!any) {
        // The answer is stored, so a bank marked for auto-send later does not raise the question
        // while this decision stands.
        decision = kAutoSendNo;
        return false;
    }
    if (GetAskSysxAutoSend()) {
        if (!parent)
            if (IViewHost* host = IViewHost::GetInstalled())
                parent = host->GetMainWindow();
        CAskAutoSendDlg dlg(parent);
        if (dlg.DoModal() != IDOK) {
            // Looked up afresh: if the document were forgotten while the dialog ran, the reference
            // taken above would dangle.
            Decisions()[doc] = kAutoSendNo;
            return false;
        }
    }
    // With the question turned off this is reached without a dialog, so the banks are sent.
    Decisions()[doc] = kAutoSendYes;
    return true;
}

void SendAutoBanks(CTunemillDoc* doc)
{
    if (!AskAutoSendBanks(doc))
        return;
    SendBanksInOrder(doc->GetSong(), false, [](const CSysxBank* bank) { return bank->GetAutoSend() != 0; });
}
