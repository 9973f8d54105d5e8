// Patch events to and from bank-select and program-change messages.
#include "song/PatchMessages.h"

#include "song/Stream.h"

namespace {

void MakeMessage(CEvent& e, int type, const CEvent& patch, int number, int value)
{
    e.Init(type, patch.GetTime());
    e.SetChannel(patch.GetChannel());
    if (type == CEvent::Control) {
        e.SetParamNumber(number);
        e.SetParamValue(value, 0);
    } else {
        // A program-change message is a patch event without a bank.
        e.SetPatch(number);
        e.SetBank(-1);
        e.SetBankMethod(0);
    }
}

} // namespace

int PatchEventToMessages(const CEvent& patch, CEvent out[3])
{
    int n = 0;
    int bank = patch.GetBank();
    int method = patch.GetBankMethod();
    if (bank >= 0 && bank <= 16383) {
        switch (method) {
        case 0:
            MakeMessage(out[n++], CEvent::Control, patch, 0, (bank >> 7) & 127);
            MakeMessage(out[n++], CEvent::Control, patch, 32, bank & 127);
            break;
        case 1:
            MakeMessage(out[n++], CEvent::Control, patch, 0, bank & 127);
            break;
        case 2:
            MakeMessage(out[n++], CEvent::Control, patch, 32, bank >= 128 ? (bank >> 7) & 127 : bank);
            break;
        case 3:
            MakeMessage(out[n++], CEvent::Patch, patch, bank + 100 < 127 ? bank + 100 : 127, 0);
            break;
        default:
            break;
        }
    }
    int program = patch.GetPatch();
    if (program != -1)
        MakeMessage(out[n++], CEvent::Patch, patch, program & 127, 0);
    return n;
}

bool InsertPatchMessages(CStream& clip, int index, const CEvent& patch)
{
    CEvent msgs[3];
    int n = PatchEventToMessages(patch, msgs);
    for (int i = 0; i < n; ++i)
        if (!clip.InsertEvents(index + i, msgs[i], 1))
            return false;
    return true;
}

// A note between a bank select and its program change keeps the bank select in the clip: it was
// meant for the note as well.
bool NoteBetween(const CStream& clip, int after, int before)
{
    for (int i = after + 1; i < before; ++i)
        if (clip.GetEventPtr(i, nullptr)->GetType() == CEvent::Note)
            return true;
    return false;
}

bool ComposePatch(const CEvent& program, CStream& clip, int index, bool remove)
{
    const int channel = program.GetChannel();
    const int t = program.GetTime();
    int bank = -1;
    int method = 0;
    int a = index;
    CEvent e;
    // Only a note that lies between a bank select and the program change keeps it; notes passed
    // by a walk that finds nothing do not.
    auto take = [&](int i) {
        if (remove && NoteBetween(clip, i, a))
            remove = false;
        if (remove) {
            clip.DeleteEvents(i, 1);
            --a;
        }
    };

    // A program change of 100 or more just before stands for the bank, unless bank selects were
    // folded into it already, or bank-select controllers lie in reach: written back, that program
    // change comes right before this one and would take those controllers, and the song would
    // change on every save and load.
    bool controllers = false;
    for (int i = a - 1; i >= 0 && !controllers; --i) {
        clip.GetEvent(e, i);
        if (e.GetTime() < t - 480)
            break;
        controllers = e.GetType() == CEvent::Control && e.GetChannel() == channel &&
                (e.GetParamNumber() == 0 || e.GetParamNumber() == 32);
    }
    for (int i = a - 1; i >= 0 && !controllers; --i) {
        clip.GetEvent(e, i);
        if (e.GetTime() < t - 15)
            break;
        if (e.GetType() == CEvent::Patch && e.GetChannel() == channel && e.GetPatch() >= 100 && e.GetBank() == -1) {
            // A program change that a note played with is a program, not a bank: kept and taken
            // as well, it would be written once more as this patch's bank message and take
            // itself for the bank of that on the next load.
            if (NoteBetween(clip, i, a))
                break;
            bank = e.GetPatch() - 100;
            method = 3;
            take(i);
            break;
        }
    }
    if (method != 3) {
        // Controller 32, then controller 0.
        for (int i = a - 1; i >= 0; --i) {
            clip.GetEvent(e, i);
            if (e.GetTime() < t - 480)
                break;
            if (e.GetType() == CEvent::Control && e.GetChannel() == channel && e.GetParamNumber() == 32) {
                bank = e.GetParamValue();
                method = 2;
                take(i);
                break;
            }
        }
        // Controller 0 may also follow controller 32: both hold until the program change, and
        // written back they come in that order.
        for (int i = a - 1; i >= 0; --i) {
            clip.GetEvent(e, i);
            if (e.GetTime() < t - 480)
                break;
            if (e.GetType() == CEvent::Control && e.GetChannel() == channel && e.GetParamNumber() == 0) {
                if (bank == -1) {
                    bank = e.GetParamValue();
                    method = 1;
                } else {
                    bank += 128 * e.GetParamValue();
                    method = 0;
                }
                take(i);
                break;
            }
        }
    }

    CEvent patch(program);
    patch.SetBank(bank);
    patch.SetBankMethod(method);
    return clip.InsertEvents(a, patch, 1);
}

bool RecomposePatches(CStream& clip)
{
    CEvent e;
    for (int i = 0; i < clip.GetEventCount(); ++i) {
        clip.GetEvent(e, i);
        if (e.GetType() != CEvent::Patch)
            continue;
        CEvent messages[3];
        const int n = PatchEventToMessages(e, messages);
        if (!clip.DeleteEvents(i, 1) || !InsertPatchMessages(clip, i, e))
            return false;
        i += n - 1;
    }
    for (int i = 0; i < clip.GetEventCount(); ++i) {
        clip.GetEvent(e, i);
        if (e.GetType() != CEvent::Patch)
            continue;
        const int before = clip.GetEventCount();
        if (!clip.DeleteEvents(i, 1) || !ComposePatch(e, clip, i, true))
            return false;
        i -= before - clip.GetEventCount(); // the bank selects folded in
    }
    return true;
}
