// Scale markings of the faders and the zoom bar: a label, a value in the control's units and a
// flags word, plus a title.
#pragma once

#include <QString>
#include <vector>

struct CMarking {
    QString label;
    float value = 0.0f;
    // CMFC_Fader2: 0 or 2 normal font, 1 symbol font, any other value the tick alone.
    unsigned flags = 0;
};

class CMarkings {
public:
    // Resizes the array; new elements are empty with value 0 and flags 0.
    void SetMarkingCount(int count);
    int GetMarkingCount() const { return static_cast<int>(m_markings.size()); }
    // Sets the element at index, which must be below the count; null for an index out of range.
    CMarking* SetMarking(int index, const QString& label, float value, unsigned flags);
    const CMarking& GetMarking(int index) const { return m_markings.at(static_cast<size_t>(index)); }

    void SetTitle(const QString& title) { m_title = title; }
    const QString& GetTitle() const { return m_title; }

protected:
    std::vector<CMarking> m_markings;
    QString m_title;
};
