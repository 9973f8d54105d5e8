// Sending a song's system-exclusive banks from the program: the progress callback the engine's
// paced send asks between packets (the percent box, the status line, Cancel), one bank or all of
// them, and the auto-send banks of an opened song after the question the user can turn off. The
// sysx view sends through it, the application when it opens a song and when it sends a song's
// hardware state.
#pragma once

#include "document/PlayTransport.h"
#include "engine/SysxTransfer.h"

#include <cstdint>

class CSeq;
class CTunemillDoc;
class QWidget;

// Byte counts of one send: the whole of it (all its banks), and where the current bank starts.
class CSysxSendProgress : public ISysxSendProgress {
public:
    // total 0 counts as 1; showProgress uses the percent box besides the status line.
    CSysxSendProgress(unsigned long total, bool showProgress);
    // Closes the box when it was used and clears the status line.
    ~CSysxSendProgress() override;
    CSysxSendProgress(const CSysxSendProgress&) = default;
    CSysxSendProgress& operator=(const CSysxSendProgress&) = default;

    // Before each bank: its number and the bytes of the earlier banks of this send.
    void SetProps(int bank, unsigned long offset);
    // Bytes of the current bank so far; false when the user cancelled in the box.
    bool OnCheckContinue(int bytesSent) override;

    unsigned long GetTotal() const { return m_total; }
    // The count the status line shows now; -1 when none.
    unsigned long GetLastShown() const { return m_lastShown; }

private:
    unsigned long m_total;
    unsigned long m_offset = 0;
    int m_bank = 0;
    unsigned long m_lastShown = static_cast<unsigned long>(-1);
    bool m_showProgress;
};

// The values the percent box gets: both halved together until the total fits in 16 bits.
void ScaleSysxProgress(unsigned long done, unsigned long total, unsigned long& scaledDone, unsigned long& scaledTotal);

// One bank of the song by slot number; true when it went out whole. Refused with a warning while
// the transport runs; an empty slot or bank does nothing; a failed write is told.
bool SendSysxBank(CSeq* song, int slot);
// Every bank in slot order under one progress box; Cancel or a failed write ends it, a bank
// without a usable port counts as sent. Refused with a warning while the transport runs.
void SendAllSysxBanks(CSeq* song);

// The document's decision about its auto-send banks: 0 not asked yet, 1 not to send, 2 to send.
enum ESysxAutoSendDecision { kAutoSendUndecided = 0, kAutoSendNo = 1, kAutoSendYes = 2 };
int GetSysxAutoSendDecision(const CTunemillDoc* doc);
// Decides for the document without asking (the play list sends a song's banks).
void SetSysxAutoSendDecision(const CTunemillDoc* doc, int decision);
// The document is closing: a new one at its address starts undecided.
void ForgetSysxAutoSendDecision(const CTunemillDoc* doc);

// Whether the document's auto-send banks are to be sent: decided once per opened document,
// asking the question when "AskSysxAutoSend" is on and the song has auto-send banks.
bool AskAutoSendBanks(CTunemillDoc* doc, QWidget* parent = nullptr);
// Sends those banks in slot order when the decision says so, with the status line only.
void SendAutoBanks(CTunemillDoc* doc);

// "AskSysxAutoSend" of the per-user settings key (default on).
bool GetAskSysxAutoSend();
void SetAskSysxAutoSend(bool ask);
