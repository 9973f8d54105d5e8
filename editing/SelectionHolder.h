// A document's selection with a summary of it for the views; sends hint 11 when it changes and
// keeps the selection valid across the document's other hints.
#pragma once

#include <cstdint>

#include "QRVUtil/Set.h"

class CTrkEvtSelection;
class CView;
class ISongDocument;

struct SSelectionSummary {
    CSet<int> tracks;
    int32_t from = 0;
    int32_t thru = 0;
};

// The argument of hint 11.
struct SSelectionSummaries {
    SSelectionSummary previous;
    SSelectionSummary current;
};

class CSelectionHolder {
public:
    explicit CSelectionHolder(ISongDocument* document);
    ~CSelectionHolder();
    CSelectionHolder(const CSelectionHolder&) = delete;
    CSelectionHolder& operator=(const CSelectionHolder&) = delete;

    CTrkEvtSelection* GetSelection() const { return m_selection; }
    const SSelectionSummaries& GetSummaries() const { return m_summaries; }
    void NotifyChanged(CView* sender);
    // Called by the document before its views hear a hint.
    void OnUpdate(int hint, intptr_t arg);

private:
    ISongDocument* m_document;
    CTrkEvtSelection* m_selection;
    SSelectionSummaries m_summaries;
};
