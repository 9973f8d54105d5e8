// Actions: registration, the text check of the property dialogs, and setting an action up from
// its kind and texts (the dependents and the byte template).
#include "panels/model/Action.h"

#include "panels/model/ExprError.h"
#include "panels/model/ExprScanner.h"
#include "panels/model/Expression.h"
#include "panels/model/Formula.h"
#include "panels/model/Panel.h"
#include "panels/model/Variable.h"
#include "panels/model/Widget.h"

#include <cctype>
#include <strings.h>

// Turns an action's kind and texts into dependents plus a byte template, which the matching code
// also reads. Set clears the old state, picks the kind and compiles each text it uses; fixed bytes
// go straight into the template, while computed ones become links that the template refers to by
// position. A system-exclusive text is first cut into pieces, one template entry each. Failures
// travel through the shared expression error state, which is reset before compiling and read
// afterwards. Variables belong elsewhere and are only linked, but compiled formulas and
// expressions are owned here and deleted with the texts.
bool IsMidiActionKind(int32_t kind)
{
    switch (kind) {
    case kActMci:
    case kActSysxData:
    case kActRpn:
    case kActNrpn:
    case kActNote:
    case kActKeyAft:
    case kActController:
    case kActPatch:
    case kActChanAft:
    case kActWheel:
    case kActSysxBank:
        return true;
    default:
        return false;
    }
}

bool IsRecordableActionKind(int32_t kind)
{
    // The media command kind counts as a MIDI kind in IsMidiActionKind, so it has to be excluded
    // here by name.
    return kind == 1 || kind == 2 || kind == kActTrackParam || (IsMidiActionKind(kind) && kind != kActMci);
}

bool IsTrackParameterKind(int32_t kind)
{
    return kind == kActTrackParam;
}

int IsChecksumName(const char* name, int* number)
{
    static const char kPrefix[] = "Checksum_";
    constexpr size_t n = sizeof(kPrefix) - 1;
    // The digit test reads name[n] only after all n prefix characters matched, so a shorter name
    // is never read past its end.
    if (!name || strncasecmp(name, kPrefix, n) != 0 || !std::isdigit(static_cast<unsigned char>(name[n])))
        return 0;
    int value = 0;
    // Digits stop counting once the value has nine of them, so it cannot overflow:
    // "Checksum_1234567890" gives 123456789. Text after the digits is ignored, and "checksum_12x"
    // gives 12.
    for (const char* p = name + n; std::isdigit(static_cast<unsigned char>(*p)); ++p)
        value = value < 100000000 ? value * 10 + (*p - '0') : value;
    if (number)
        *number = value;
    return 1;
}

CAction::CAction(CPanel* panel, CWidget* owner) : CDependent(panel), m_owner(owner)
{
    if (m_panel)
        m_panel->AddAction(this);
}

CAction::~CAction()
{
    ClearTexts();
    if (m_panel)
        m_panel->RemoveAction(this);
}

// Both compilers get a null output because only the verdict matters. Without a panel even a blank
// text is refused, and no error is set.
int CAction::CheckText(const char* text, int required)
{
    if (!m_panel)
        return 0;
    ResetExprError();
    if (!required && IsBlankText(text))
        return 1;
    if (CFormula::Compile(m_panel, text, nullptr))
        return 1;
    // The failed formula attempt leaves its error behind; resetting it means the error reported is
    // the one from the expression attempt.
    ResetExprError();
    return CExpression::Compile(m_panel, text, nullptr);
}

// Sends only when the action was recalculated. Both flags are cleared either way, so one
// recalculation leads to one send.
int CAction::Commit(int32_t now)
{
    if (m_recalculated)
        Send(now);
    m_queued = 0;
    m_recalculated = 0;
    return 1;
}

void CAction::SetOwner(CPanel* panel, CWidget* widget)
{
    // The old panel must drop the action before m_panel changes, or it would keep an entry for an
    // action that now belongs to another panel.
    if (panel != m_panel) {
        if (m_panel)
            m_panel->RemoveAction(this);
        m_panel = panel;
        if (m_panel)
            m_panel->AddAction(this);
    }
    m_owner = widget;
}

void CAction::CopyFrom(const CAction* source, CWidget* widget)
{
    m_owner = widget ? widget : (source ? source->m_owner : m_owner);
    if (!source) {
        Set(kActNone, nullptr, nullptr, nullptr, 0, 0);
        return;
    }
    // The source's texts are copied first: Set replaces what this action holds.
    const std::string channel = source->GetChannelText(), first = source->GetFirstText(),
                      second = source->GetSecondText();
    // An absent text is passed as null rather than "", so the has flags come out the same as in
    // the source. Set compiles the texts again on this action's own panel, so no compiled
    // dependent is shared between the two.
    Set(source->m_kind, source->m_channelText.has ? channel.c_str() : nullptr,
        source->m_firstText.has ? first.c_str() : nullptr, source->m_secondText.has ? second.c_str() : nullptr,
        source->m_verb, source->m_param);
}

void CAction::ClearTexts()
{
    // Every link this action holds came from its texts: variables are released by the unlinking,
    // compiled expressions and formulas are deleted.
    UnlinkAll();
    // Deleting comes after UnlinkAll, so that no link of this action still refers to a dependent
    // being freed.
    for (CDependent* d : m_owned)
        delete d;
    m_owned.clear();
    m_channelText = {};
    m_firstText = {};
    m_secondText = {};
}

void CAction::ClearTemplate()
{
    m_tplLink.clear();
    m_tplMask.clear();
    m_tplConst.clear();
}

// The three vectors grow together and must keep equal lengths, since readers take the count from
// m_tplLink and index the other two with it.
void CAction::AddTemplateByte(int32_t link, uint8_t mask, uint8_t constant)
{
    m_tplLink.push_back(link);
    m_tplMask.push_back(mask);
    m_tplConst.push_back(constant);
}

// Positions count from 1 because 0 in the template means that the entry has no link.
int CAction::LinkPosition(const CDependent* dep) const
{
    for (int i = 0; i < m_links.GetCount(); ++i)
        if (m_links[i] == dep)
            return i + 1;
    return 0;
}

void CAction::StoreText(SText& slot, const char* text, CDependent* dep)
{
    slot.has = text != nullptr;
    slot.text = text ? text : "";
    slot.dep = dep;
}

// Null means either a blank text or one that failed to compile. Only the error state tells them
// apart, which is why Set checks it after each text.
CDependent* CAction::CompileText(const char* text)
{
    if (!m_panel || IsBlankText(text))
        return nullptr;
    CDependent* dep = CompileOwnedText(m_panel, text, this);
    // A plain alias is linked already; formulas and expressions are this action's to delete.
    if (dep && !dep->IsVariable())
        m_owned.push_back(dep);
    return dep;
}

CDependent* CAction::CompileParam(const char* text)
{
    CDependent* dep = CompileText(text);
    // Constants need no link; an alias is linked already.
    if (dep && !dep->IsConstant() && !dep->IsVariable())
        AddLink(dep, kDepSource);
    return dep;
}

// A blank text becomes fixed zero bytes, and a constant is split into 7-bit halves, low half
// first: 300 gives 44 and 2, as 2 * 128 + 44 = 300. Anything else gets mask 0 and a link position,
// to be evaluated later.
CDependent* CAction::CompileByteParam(const char* text, bool twoBytes)
{
    CDependent* dep = CompileText(text);
    if (!dep) {
        AddTemplateByte(0, 255, 0);
        if (twoBytes)
            AddTemplateByte(0, 255, 0);
    } else if (dep->IsConstant()) {
        const int32_t value = dep->GetValue();
        AddTemplateByte(AddLink(dep, kDepSource), 255, uint8_t(value & 127));
        if (twoBytes)
            AddTemplateByte(0, 255, uint8_t((value >> 7) & 127));
    } else {
        // CompileText has already linked a plain variable, so its position is looked up; adding it
        // again would make a second link.
        const int position = dep->IsVariable() ? LinkPosition(dep) : AddLink(dep, kDepSource);
        AddTemplateByte(position, 0, 0);
        if (twoBytes)
            AddTemplateByte(0, 0, 0);
    }
    return dep;
}

void CAction::ParseSysxText(const char* text)
{
    ClearTemplate();
    if (!text || !m_panel)
        return;
    // Pieces begin at every identifier, number or "(" met outside parentheses.
    std::vector<int> starts;
    CExprScanner scanner;
    scanner.Init(text);
    CExprToken token;
    int depth = 0;
    for (;;) {
        const int before = scanner.GetOffset();
        if (!scanner.PeekToken(&token))
            break;
        // The token begins after any blanks the scanner skipped.
        int at = before;
        while (text[at] && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        // Tested before depth changes, so an outer "(" starts a piece and its contents do not. "1
        // (a+b) 3" gives three pieces, while a+b without parentheses would be cut before b.
        if (depth == 0 && (token.type == kTokIdentifier || token.type == kTokNumber || token.type == '('))
            starts.push_back(at);
        if (token.type == '(')
            ++depth;
        else if (token.type == ')' && depth > 0)
            --depth;
        scanner.Consume();
    }
    const int length = int(std::char_traits<char>::length(text));
    // Pieces beyond kMaxSysxTemplate entries are dropped without an error.
    for (size_t i = 0; i < starts.size() && int(m_tplLink.size()) < kMaxSysxTemplate; ++i) {
        const int end = i + 1 < starts.size() ? starts[i + 1] : length;
        const std::string piece(text + starts[i], size_t(end - starts[i]));
        CExprScanner first;
        first.Init(piece.c_str());
        CExprToken t;
        if (first.PeekToken(&t) && t.type == kTokNumber) {
            // Only the low eight bits are kept, so 300 is stored as 44.
            AddTemplateByte(0, 255, uint8_t(t.value & 255));
            continue;
        }
        CExpression* expression = nullptr;
        if (!CExpression::Compile(m_panel, piece.c_str(), &expression)) {
            // One bad piece empties the whole template, so a partial message is never left. The
            // error state stays set and makes Set return 4.
            ClearTemplate();
            return;
        }
        // A piece that is just a variable is linked to the variable itself, so that a received
        // byte can be written into it. The expression around it is then no longer needed.
        if (CVariable* shared = expression->GetSharedVariable()) {
            // A checksum variable is only written: the action does not read it.
            const int position = AddLink(shared, IsChecksumName(shared->GetName(), nullptr) ? kDepDependent : kDepBoth);
            delete expression;
            AddTemplateByte(position, 0, 0);
        } else {
            m_owned.push_back(expression);
            // Linked as a source only: a received byte can be compared with a computed value but
            // not stored in it.
            AddTemplateByte(AddLink(expression, kDepSource), 0, 0);
        }
    }
}

int CAction::Set(int32_t kind, const char* channel, const char* first, const char* second, uint32_t verb, int32_t param)
{
    ResetExprError();
    // This frees the stored strings, so the texts passed in must not point into this action;
    // CopyFrom makes copies for that reason.
    ClearTexts();
    ClearTemplate();
    m_verb = 0;
    m_param = 0;
    switch (kind) {
    case kActNone:
    case kActBinding:
    case kActSameAsAbove:
        m_kind = kind;
        m_verb = verb;
        return 0;
    case kActMci:
    case kActSysxData:
    case kActKsp:
        m_kind = kind;
        StoreText(m_firstText, first, nullptr);
        if (kind == kActSysxData)
            ParseSysxText(first);
        // Only the system-exclusive text is compiled here. The other two kinds store theirs as it
        // stands and return 0.
        return GetExprError(nullptr, nullptr) ? 4 : 0;
    case kActTrackParam:
        m_kind = kind;
        m_param = param;
        // The value of a track parameter comes from the second text; the channel and first texts
        // are not used.
        StoreText(m_secondText, second, CompileParam(second));
        return GetExprError(nullptr, nullptr) ? 4 : 0;
    case kActRpn:
    case kActNrpn:
    case kActNote:
    case kActKeyAft:
    case kActController:
    case kActPatch:
    case kActChanAft:
    case kActWheel:
    case kActSysxBank:
        break;
    default:
        // An unknown kind leaves the action doing nothing.
        m_kind = kActNone;
        return 1;
    }
    m_kind = kind;
    const bool oneText = kind == kActChanAft || kind == kActSysxBank;
    // The channel's byte, then the first and second values.
    StoreText(m_channelText, channel, CompileByteParam(channel, true));
    // The call above added two entries for the channel. Cutting back to one keeps the channel at
    // index 0 and starts the first value at index 1.
    m_tplLink.resize(1);
    m_tplMask.resize(1);
    m_tplConst.resize(1);
    // A failed text is still stored, with a null dependent. Kinds with one value text report 4
    // here as well, not 2.
    if (GetExprError(nullptr, nullptr))
        return oneText ? 4 : 2;
    // These kinds take a 14-bit first value. Counting the channel entry, a note has 1 + 1 + 1 = 3
    // entries, a patch 1 + 2 + 1 = 4 and an RPN 1 + 2 + 2 = 5.
    const bool firstTwo = kind == kActPatch || kind == kActRpn || kind == kActNrpn || kind == kActWheel;
    StoreText(m_firstText, first, CompileByteParam(first, firstTwo));
    if (GetExprError(nullptr, nullptr))
        return oneText ? 4 : 3;
    if (kind == kActWheel || oneText)
        return 0;
    const bool secondTwo = kind == kActRpn || kind == kActNrpn;
    StoreText(m_secondText, second, CompileByteParam(second, secondTwo));
    return GetExprError(nullptr, nullptr) ? 4 : 0;
}
