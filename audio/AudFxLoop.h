// An aux bus (effect loop) of the audio engine. Tracks that use the bus send into it at their own
// level and balance (controllers 91 and 94 on the bus's channel), taken before or after their
// volume fader; the bus takes the sum at its send level and balance (95, 96), and its return
// (level 92, balance 93) goes to the bus's output. The bus's controllers are the audio
// document's current values on the channel of the bus number. Its effects (flag 0x04) run between
// send and return as the document's chain of the bus (CAudFxChains::GetLoopChain).
#pragma once

class CAudFxLoop {
public:
    // What the bus offers, as the console reads it.
    enum Flags : unsigned {
        HasSend = 0x01, HasReturn = 0x02, HasChain = 0x04, NoSendBalance = 0x08, NoReturnBalance = 0x10,
        NoOutput = 0x20, AlwaysOn = 0x40,
    };
    // How many aux buses a document has (0..MaxLoops) is its own (CAudDocument::GetFxLoopCount),
    // from the engine's Audio Options; DefaultCount without an engine.
    enum { MaxLoops = 16, DefaultCount = 2 };

    // Send, return and a chain of effects unless set otherwise.
    unsigned GetFlags() const { return m_flags; }
    void SetFlags(unsigned flags) { m_flags = flags & 0x7Fu; }
    // Post-fader (the default): a track's send follows its volume; pre-fader it does not.
    bool IsPostFader() const { return m_postFader; }
    void SetPostFader(bool post) { m_postFader = post; }
    // The stereo output the return plays on.
    int GetOutputChannel() const { return m_output; }
    void SetOutputChannel(int output) { m_output = output < 0 ? 0 : output; }

private:
    unsigned m_flags = HasSend | HasReturn | HasChain;
    bool m_postFader = true;
    int m_output = 0;
};
