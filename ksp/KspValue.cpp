// Conversions and unification of KSP values.
#include "ksp/KspValue.h"

#include "ksp/KspError.h"

int64_t KspValue::Number() const
{
    switch (type) {
    case KSP_INT: return AsInt();
    case KSP_WORD: return AsWord();
    case KSP_LONG: return AsLong();
    case KSP_DWORD: return AsDword();
    default: return 0;
    }
}

bool KspConvert(KspValue& value, EKspType tag)
{
    if (!value.IsNumeric() || tag > KSP_DWORD)
        return false;
    if (value.type == tag)
        return true;
    // Widening a 16-bit value extends its low half by its own signedness; every other change
    // keeps the 32-bit payload and only relabels it.
    if (tag == KSP_LONG || tag == KSP_DWORD) {
        if (value.type == KSP_INT)
            value.bits = static_cast<uint32_t>(static_cast<int32_t>(value.AsInt()));
        else if (value.type == KSP_WORD)
            value.bits = value.AsWord();
    }
    value.type = tag;
    return true;
}

void KspUnify(KspValue& left, KspValue& right)
{
    if (!left.IsNumeric() || !right.IsNumeric())
        KspRaise(KSP_ERR_TYPES, nullptr);
    if (left.type == right.type)
        return;
    switch (left.type) {
    case KSP_INT:
    case KSP_WORD:
        if (right.type == KSP_INT || right.type == KSP_WORD)
            KspConvert(right, left.type);
        else
            KspConvert(left, right.type);
        break;
    default:
        KspConvert(right, left.type);
        break;
    }
}
