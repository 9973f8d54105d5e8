// The console's ganged controls: twelve control groups ("A" to "L") whose members move together
// (absolute: by the same amount; relative: by the same share of their spans; custom: between the
// start and end each member was given) and twelve button groups whose members flip together. A
// member's start and end are its remote values; a member whose start lies above its end moves
// against the others. All arithmetic is in 32-bit floats.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CConsoleControl;

class CConsoleGroupMgr {
public:
    enum EGroupType { groupAbsolute = 0, groupRelative = 1, groupCustom = 2, groupButtons = 3 };
    static constexpr int kGroupCount = 12;
    // The room searches start here: a member with more room is never the tightest.
    static constexpr float kNoRoom = 10000.0f;

    CConsoleGroupMgr(int index, EGroupType type, uint32_t defaultColor);
    virtual ~CConsoleGroupMgr();
    CConsoleGroupMgr(const CConsoleGroupMgr&) = delete;
    CConsoleGroupMgr& operator=(const CConsoleGroupMgr&) = delete;

    // Appends the control, gives it the group's colour and fits its start and end to the kind.
    virtual bool Add(CConsoleControl* control);
    // Takes the control out (refitting the others) and gives it the default colour, whether or
    // not it was a member; with reset its start and end become its range. False for a non-member.
    virtual bool Remove(CConsoleControl* control, bool reset);
    // A member moved alone: its new position becomes its place in the group.
    virtual bool Rejoin(CConsoleControl* control);
    virtual bool Contains(const CConsoleControl* control) const;
    virtual void ExtendStarts();
    virtual void ExtendEnds();
    // Every member inverted: all turn the right way round.
    virtual void NormalizeOrientation();
    // Every member leaves with reset and joins again under the new kind; false when unchanged.
    virtual bool SetType(EGroupType type);
    // The kind alone, the members' starts and ends kept (a stored group, a member's start or end
    // set by hand).
    void SetTypeOnly(EGroupType type)
    {
        if (m_type != groupButtons && type != groupButtons)
            m_type = type;
    }
    // A member's own move: the others follow.
    virtual void OnMemberChanged(CConsoleControl* source, float value);
    // Appends a stored member as it was saved: its start and end, no fitting.
    void Restore(CConsoleControl* control, float start, float end);
    // A control going away: dropped without touching it.
    void Forget(CConsoleControl* control);

    EGroupType GetType() const { return m_type; }
    int GetIndex() const { return m_index; }
    const std::string& GetName() const { return m_name; }
    uint32_t GetColor() const { return m_color; }
    bool IsBusy() const { return m_busy; }
    const std::vector<CConsoleControl*>& GetMembers() const { return m_members; }

    // "A" to "L".
    static std::string NameOf(int index);
    // The control groups' colours as 0x00BBGGRR; 0 outside 0-11.
    static uint32_t ColorOf(int index);

protected:
    void JoinAbsolute(CConsoleControl* control);
    void JoinProportional(CConsoleControl* control);
    void LeaveAbsolute(CConsoleControl* control, bool reset);
    void LeaveProportional(CConsoleControl* control, bool reset);
    // The member with the least room beyond its start (its end with atEnd), the later on a tie;
    // none when no member has a span or all have more than kNoRoom.
    CConsoleControl* FindLeastRoom(bool atEnd) const;
    // Sets a member's value and has its strip apply it as a move of its own.
    static void MoveMember(CConsoleControl* member, float value);

    std::vector<CConsoleControl*> m_members;
    bool m_busy = false;
    EGroupType m_type;
    std::string m_name;
    int m_index;
    uint32_t m_color;
    uint32_t m_defaultColor;
};

// A button group: only buttons join, and a member's toggle flips every other member.
class CConsoleBtnGroupMgr : public CConsoleGroupMgr {
public:
    CConsoleBtnGroupMgr(int index, uint32_t defaultColor);
    bool Add(CConsoleControl* control) override;
    bool Rejoin(CConsoleControl*) override { return false; }
    void ExtendStarts() override {}
    void ExtendEnds() override {}
    void NormalizeOrientation() override {}
    bool SetType(EGroupType) override { return false; }
    void OnMemberChanged(CConsoleControl* source, float value) override;
};
