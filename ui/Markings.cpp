// Scale markings.
#include "ui/Markings.h"

void CMarkings::SetMarkingCount(int count)
{
    // A negative count is taken as zero and empties the array.
    m_markings.resize(static_cast<size_t>(std::max(0, count)));
}

CMarking* CMarkings::SetMarking(int index, const QString& label, float value, unsigned flags)
{
    if (index < 0 || index >= GetMarkingCount())
        return nullptr;
    CMarking& m = m_markings[static_cast<size_t>(index)];
    m.label = label;
    m.value = value;
    m.flags = flags;
    // The pointer may dangle once SetMarkingCount resizes the array.
    return &m;
}
