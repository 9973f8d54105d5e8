// sendMIDI: channel and system-exclusive messages sent at once to the engine's output ports.
#include "ksp/KspError.h"
#include "ksp/KspEval.h"
#include "ksp/KspHandlers.h"
#include "ksp/KspHost.h"
#include "ksp/KspSettings.h"

#include <vector>

// Evaluates port, channel and kind, builds one message from the remaining arguments and hands it
// to the host for one port or, with port -1, for each of them. Kind 0 or 0xF0 takes the
// system-exclusive path, which ignores the channel; other kinds are channel messages with their
// own argument counts. Sending comes after all fetching and checking, so a raised error sends
// nothing.
KspValue KspSendMidi(int count, char** tokens, CKspSymbolTable& table)
{
    if (count < 4)
        KspRaise(KSP_ERR_ARG_COUNT, nullptr);
    int port = KspFetchInt(tokens[1], table, -1, 15);
    int channel = KspFetchInt(tokens[2], table, -1, 15);
    int kind = KspFetchInt(tokens[3], table) & 0xFF;
    IKspHost& host = IKspHost::Get();
    // With no output ports there is nothing to send to (a port taken modulo their count would
    // divide by zero).
    const int ports = host.GetMidiOutPortCount();
    auto eachPort = [&](auto send) {
        if (ports <= 0)
            return;
        if (port == -1) {
            for (int p = 0; p < ports; ++p)
                send(p);
        } else {
            // A port past the count wraps: port 5 with 2 ports goes out on port 1.
            send(port % ports);
        }
    };
    if (kind == 0 || kind == 0xF0) {
        const bool raw = KspGetSettings().KspSendMIDIRaw != 0;
        std::vector<uint8_t> bytes;
        bytes.reserve(static_cast<size_t>(count) + 1);
        if (!raw)
            bytes.push_back(0xF0);
        for (int i = 4; i < count; ++i) {
            int byte = KspFetchInt(tokens[i], table, 0, 255);
            if (!raw) {
                // The caller's own framing bytes are dropped: the message is framed once.
                if ((byte == 0xF0 && i == 4) || (byte == 0xF7 && i == count - 1))
                    continue;
                // Only a leading 0xF0 and a closing 0xF7 are skipped. Elsewhere a byte with the
                // top bit set would break the frame, so it raises.
                if (byte >= 0x80)
                    KspRaise(KSP_ERR_RANGE, tokens[i]);
            }
            bytes.push_back(static_cast<uint8_t>(byte));
        }
        if (!raw)
            bytes.push_back(0xF7);
        eachPort([&](int p) { host.SendMidiLong(p, bytes.data(), bytes.size()); });
        return KspValue::Int(1);
    }
    uint8_t message[3] = {0, 0, 0};
    int length = 3;
    switch (kind) {
    case 0x90:
    case 0xA0:
    case 0xB0:
        if (count != 6)
            KspRaise(KSP_ERR_ARG_COUNT, nullptr);
        // The last argument is evaluated before the one in front of it, which matters if both have
        // side effects.
        message[2] = static_cast<uint8_t>(KspFetchInt(tokens[5], table, 0, 127));
        message[1] = static_cast<uint8_t>(KspFetchInt(tokens[4], table, 0, 127));
        break;
    case 0xC0:
    case 0xD0:
        if (count != 5)
            KspRaise(KSP_ERR_ARG_COUNT, nullptr);
        message[1] = static_cast<uint8_t>(KspFetchInt(tokens[4], table, 0, 127));
        length = 2;
        break;
    case 0xE0: {
        if (count != 5)
            KspRaise(KSP_ERR_ARG_COUNT, nullptr);
        // Shifts the signed bend to 14 bits and splits it low half first: 0 becomes 8192, sent as
        // 0 and 64; 8191 becomes 16383, sent as 127 and 127.
        int value = KspFetchInt(tokens[4], table, -8192, 8191) + 8192;
        message[1] = static_cast<uint8_t>(value & 0x7F);
        message[2] = static_cast<uint8_t>(value >> 7 & 0x7F);
        break;
    }
    default: KspRaise(KSP_ERR_RANGE, "Event.Kind");
    }
    eachPort([&](int p) {
        // Channel -1 loops over 0 to 15. The accepted kinds have a zero low nibble, so adding the
        // channel cannot disturb the kind: 0x90 on channel 3 is 0x93.
        for (int c = channel == -1 ? 0 : channel; c <= (channel == -1 ? 15 : channel); ++c) {
            message[0] = static_cast<uint8_t>(kind + c);
            host.SendMidiShort(p, message, length);
        }
    });
    return KspValue::Int(1);
}
