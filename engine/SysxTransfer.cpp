// Sending and receiving system-exclusive banks (see SysxTransfer.h).
#include "engine/SysxTransfer.h"

#include "engine/MidiInputMonitor.h"
#include "engine/MidiOutDev.h"
#include "engine/MidiPorts.h"
#include "engine/core/SeqCore.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/sys/CritSec.h"
#include "platform/sys/SysClock.h"
#include "song/SysxBank.h"

#include <algorithm>
#include <atomic>
#include <unistd.h>

namespace {
// Sends a bank to its port in paced packets and collects an incoming dump into a bank. The pacing
// values are atomics kept with the ports, so they can change during a send and the time of the
// last handover carries over to the next one. Receiving hooks an observer into the input monitor;
// the input thread appends through it while the calling thread polls the length and asks the
// progress object whether to go on. A dump that fails is undone by putting the old bytes back.
uint64_t AvailableMemory()
{
    long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(size) : 0;
}

// Collects a dump: every non-empty block of input goes to the end of the bank.
class COurSysxObserver final : public CMidiInputMonitor::CObserver {
public:
    explicit COurSysxObserver(CSysxBank& bank) : m_bank(bank) {}
    void OnShortMsg(uint32_t) override {}
    void OnLongMsg(const uint8_t* bytes, uint32_t length) override
    {
        uint16_t n = static_cast<uint16_t>(length);
        if (!bytes || n == 0)
            return;
        CCritSecLock lock(m_lock);
        m_ok = m_bank.AppendData(bytes, n);
    }
    // The input thread appends to the bank; the receiving call reads its length and m_ok.
    CCritSec m_lock;
    bool m_ok GUARDED_BY(m_lock) = true;

private:
    CSysxBank& m_bank;
};
}  // namespace

void CSysxTransfer::ReadSettings(CMidiPorts& ports, const char* iniPath)
{
    SetSettings(ports, GetPrivateProfileInt("Options", "SysxSendPacketSize", 1024, iniPath),
                GetPrivateProfileInt("Options", "SysxSendDelayMsecs", 60, iniPath),
                GetPrivateProfileInt("Options", "SysxDelayAfterF7", 1, iniPath) != 0);
}

void CSysxTransfer::SetSettings(CMidiPorts& ports, int packetSize, int delayMsecs, bool delayAfterF7)
{
    CMidiPorts::SSysxPacing& pacing = ports.m_sysx;
    // Send moves on by the packet size, so a size of 0 would keep its loop from ending.
    pacing.packetSize.store(std::max(packetSize, 1));
    // Send casts the delay to unsigned, where a negative value would become a wait of weeks.
    pacing.delayMsecs.store(std::max(delayMsecs, 0));
    pacing.delayAfterF7.store(delayAfterF7);
}

int CSysxTransfer::GetPacketSize(const CMidiPorts& ports) { return ports.m_sysx.packetSize.load(); }
int CSysxTransfer::GetDelayMsecs(const CMidiPorts& ports) { return ports.m_sysx.delayMsecs.load(); }
bool CSysxTransfer::GetDelayAfterF7(const CMidiPorts& ports) { return ports.m_sysx.delayAfterF7.load(); }

int CSysxTransfer::Send(CMidiPorts& ports, const CSysxBank& bank, IOurSysxSend* progress)
{
    CMidiOutDev* dev = IsMidiPort(bank.GetPort()) ? ports.GetMidiOutPort(bank.GetPort()) : nullptr;
    if (!dev)
        return sendNoDevice;
    const uint8_t* data = bank.GetData();
    const int length = bank.GetLength();
    CMidiPorts::SSysxPacing& pacing = ports.m_sysx;
    const bool afterF7 = pacing.delayAfterF7.load();
    const uint32_t delay = static_cast<uint32_t>(pacing.delayMsecs.load());
    int sent = 0;
    while (sent < length) {
        if (progress && !progress->OnCheckContinue(sent))
            return sendCancelled;
        // The size is read again for each packet, so a new setting applies from the next one. With
        // 1024, a bank of 2500 bytes goes out as 1024, 1024 and 452.
        int packet = std::min(pacing.packetSize.load(), length - sent);
        if (afterF7) {
            // One message a packet: the device gets time to digest each.
            for (int i = 0; i < packet - 1; ++i) {
                // The packet ends with its first F7: one at offset 299 makes it 300 bytes. The
                // last byte needs no test, as the packet ends there anyway.
                if (data[sent + i] == 0xF7) {
                    packet = i + 1;
                    break;
                }
            }
            // The wait counts from the last handover, which may belong to an earlier Send. The
            // unsigned difference stays right when the millisecond clock wraps.
            while (pacing.anyHandover.load() && GetMsecTime() - pacing.lastHandover.load() < delay) {
                if (progress && !progress->OnCheckContinue(sent))
                    return sendCancelled;
                SleepMsec(1);
            }
        }
        // A full queue to the process cycle is no refusal: the packet waits there until the cycle
        // has taken enough, so that sending without a delay drops nothing; a queue that stays full
        // for two seconds (no cycle runs) refuses.
        int32_t result = dev->SendLongMsg(data + sent, static_cast<uint32_t>(packet));
        const uint32_t fullSince = GetMsecTime();
        while (result == seqQueueFull && GetMsecTime() - fullSince < 2000) {
            if (progress && !progress->OnCheckContinue(sent))
                return sendCancelled;
            SleepMsec(1);
            result = dev->SendLongMsg(data + sent, static_cast<uint32_t>(packet));
        }
        if (result != 0)
            return sendRefused;
        // The time is stored before the flag, so that whoever sees the flag set also finds a valid
        // time.
        pacing.lastHandover.store(GetMsecTime());
        pacing.anyHandover.store(true);
        sent += packet;
    }
    // The last call reports the full length; a false here still returns sendCancelled, although
    // the whole bank has been handed over.
    if (progress && !progress->OnCheckContinue(length))
        return sendCancelled;
    return sendOk;
}

int CSysxTransfer::Receive(const CMidiPorts& ports, CMidiInputMonitor& input, CSysxBank& bank,
                           IOurSysxReceive* progress, const uint8_t* request, int requestLength)
{
    // Measured before the observer is added, so that bytes arriving at once count as received and
    // the old data can be told apart.
    const int oldLength = bank.GetLength();
    COurSysxObserver observer(bank);
    // The observer must be in place before the request goes out, or the start of a quick answer
    // would be lost.
    input.AddObserver(&observer);
    if (request && requestLength > 0)
        for (int port = 0; port < ports.GetMidiOutPortCount(); ++port)
            if (CMidiOutDev* dev = ports.GetMidiOutPort(port))
                dev->SendLongMsg(request, static_cast<uint32_t>(requestLength));
    int status = receiveOk;
    for (;;) {
        int received = 0;
        bool ok = true;
        {
            CCritSecLock lock(observer.m_lock);
            received = bank.GetLength() - oldLength;
            ok = observer.m_ok;
        }
        if (!ok) {
            status = receiveNoMemory;
            break;
        }
        // The progress object may write the status. Without one, the loop ends after a single look
        // at the bank.
        if (!progress || !progress->OnCheckContinue(status, received, AvailableMemory()))
            break;
    }
    // The observer lives on this stack frame, so it has to be removed before any return.
    input.RemoveObserver(&observer);
    if (status == receiveOk) {
        int n = bank.GetLength();
        const uint8_t* d = bank.GetData();
        if (n == 0)
            status = receiveEmpty;
        else if (d[0] == 0xF0 && d[n - 1] == 0xF7)
            return receiveOk;
        else
            status = receiveNotFramed;
    }
    // A failed dump leaves the bank as it was.
    std::vector<uint8_t> old(bank.GetData(), bank.GetData() + oldLength);
    // The first oldLength bytes were copied out before this call, because they are read from the
    // bank's own storage.
    bank.FreeData();
    if (oldLength > 0)
        bank.AppendData(old.data(), oldLength);
    return status;
}
