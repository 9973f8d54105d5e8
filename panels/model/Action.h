// What a widget does with its value: send a MIDI, system-exclusive or media command message,
// run a KSP program, fire a command binding or change a track parameter. Sends happen in the
// commit phase of a propagation; read backwards, an action maps received MIDI into variables.
#pragma once

#include "panels/model/Dependent.h"

#include <cstdint>
#include <string>
#include <vector>

class CEvent;
class CTrack;
class CWidget;

// Action kinds; those below 256 are MIDI kinds and equal the event type they send.
enum EActionKind : int32_t {
    kActNone = 0,
    kActMci = 3,
    kActSysxData = 8,
    kActRpn = 96,
    kActNrpn = 112,
    kActNote = 144,
    kActKeyAft = 160,
    kActController = 176,
    kActPatch = 192,
    kActChanAft = 208,
    kActWheel = 224,
    kActSysxBank = 240,
    kActBinding = 257,
    kActKsp = 258,
    kActSameAsAbove = 259,
    kActTrackParam = 260,
};

enum ETrackParam : int32_t {
    kParamMute = 0,
    kParamArchive = 1,
    kParamSolo = 2,
    kParamArm = 3,
    kParamPort = 4,
    kParamChannel = 5,
    kParamVolume = 6,
    kParamPan = 7,
    kParamTimePlus = 8,
    kParamKeyPlus = 9,
    kParamVelPlus = 10,
};

bool IsMidiActionKind(int32_t kind);
bool IsRecordableActionKind(int32_t kind);
bool IsTrackParameterKind(int32_t kind);
// "Checksum_" (any case) and at least one decimal digit; the number follows the prefix.
int IsChecksumName(const char* name, int* number);

// The longest system-exclusive data a text may describe.
constexpr int kMaxSysxTemplate = 16384;

class CAction : public CDependent {
public:
    explicit CAction(CPanel* panel, CWidget* owner = nullptr);
    ~CAction() override;

    int32_t GetKind() const override { return kKindAction; }
    int Commit(int32_t now) override;

    // 1 when the text is acceptable: a formula, else an expression; a blank text only when not
    // required. The error state tells the dialog what failed and where. Leaves nothing behind.
    int CheckText(const char* text, int required);
    int GetCodeEntry() const { return m_codeEntry; }

    // 0 on success, 1 for an unknown kind, 2 to 4 for the channel, first or second text that
    // failed (the error state says where).
    int Set(int32_t kind, const char* channel, const char* first, const char* second, uint32_t verb, int32_t param);
    void CopyFrom(const CAction* source, CWidget* widget);
    void SetOwner(CPanel* panel, CWidget* widget);
    CWidget* GetOwner() const { return m_owner; }
    int32_t GetActionKind() const { return m_kind; }
    int32_t GetMidiKind() const { return IsMidiActionKind(m_kind) ? m_kind : 0; }
    uint32_t GetVerb() const { return m_verb; }
    int32_t GetTrackParam() const { return m_param; }
    const char* GetChannelText() const { return m_channelText.has ? m_channelText.text.c_str() : ""; }
    const char* GetFirstText() const { return m_firstText.has ? m_firstText.text.c_str() : ""; }
    const char* GetSecondText() const { return m_secondText.has ? m_secondText.text.c_str() : ""; }
    CDependent* GetChannelDependent() const { return m_channelText.dep; }
    CDependent* GetFirstDependent() const { return m_firstText.dep; }
    CDependent* GetSecondDependent() const { return m_secondText.dep; }
    int GetTemplateCount() const { return int(m_tplLink.size()); }

    void Send(int32_t now);
    // Fills the event for the value; resume is where a multi-message text goes on (0: done).
    int BuildEvent(CEvent& event, int& resume);
    // The message bytes the last BuildEvent of a system-exclusive action made (also those too
    // long for an event).
    const std::vector<uint8_t>& GetLastMessage() const { return m_message; }

    // Received MIDI.
    int Matches(const CEvent& event, int channel);
    int MatchesChannel(int channel);
    void Apply(const CEvent& event);
    int MatchesSysx(const uint8_t* bytes, int length);
    void ApplySysx(const uint8_t* bytes, int length);
    // Track parameters read back from the track.
    bool IsTrackParameterFor(int track) const;
    void UpdateFromTrack();
    // The panel's recorder holds (1) or lets go of (0) the action's control on the track.
    void TouchTrack(CTrack* track, int touching);
    int ArmTrack(int trackIndex, int32_t value);

private:
    struct SText {
        std::string text;
        bool has = false;
        CDependent* dep = nullptr;
    };

    CDependent* CompileText(const char* text);
    CDependent* CompileParam(const char* text);
    // One template entry (two with twoBytes, the second for bits 7 to 13).
    CDependent* CompileByteParam(const char* text, bool twoBytes);
    void ParseSysxText(const char* text);
    void StoreText(SText& slot, const char* text, CDependent* dep);
    void ClearTexts();
    void ClearTemplate();
    void AddTemplateByte(int32_t link, uint8_t mask, uint8_t constant);
    // The position of the first link entry holding dep, 0 when none.
    int LinkPosition(const CDependent* dep) const;
    int BuildSysx(CEvent& event, int& resume);
    int BuildMciCommand(CEvent& event, int& resume);
    int Channel() const;
    CPanel* Panel() const { return m_panel; }

    int32_t m_codeEntry = -1;
    CWidget* m_owner = nullptr;
    SText m_channelText, m_firstText, m_secondText;
    int32_t m_kind = kActNone;
    uint32_t m_verb = 0;
    int32_t m_param = 0;
    // The byte template: link position (0 for a constant byte), mask (255 constant, 0 variable)
    // and constant.
    std::vector<int32_t> m_tplLink;
    std::vector<uint8_t> m_tplMask;
    std::vector<uint8_t> m_tplConst;
    // Dependents this action compiled and deletes when its texts change (variables are released).
    std::vector<CDependent*> m_owned;
    std::vector<uint8_t> m_message;
};
