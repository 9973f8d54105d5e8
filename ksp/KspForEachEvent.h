// The forEachEvent walk: the body runs once for every selected event of the document's selection
// on the command's copies, sees and changes the event's fields, deletes events and inserts new
// ones; the whole walk is one undo step "KSP (forEachEvent)".
#pragma once

#include "editing/Command.h"
#include "editing/SelectionCallbacks.h"

#include <string>

class CKspSymbolTable;

class CCmdKspForEachEvent : public CCommand, public IForEachEvent {
public:
    CCmdKspForEachEvent(const char* body, CKspSymbolTable& table) : m_body(body), m_table(table) {}

    const char* GetName() override { return "KSP (forEachEvent)"; }
    const char* GetKspName() override { return "forEachEvent"; }
    int GetCommandId() override { return 0; }
    // The body and its table live only as long as the run: the step in the history only swaps.
    bool CanAudition() override { return false; }
    bool Apply(CSelection* working) override;
    int OnEvent(CSelection* selection, CStream* clip, int index) override;

    // The KSP error that ended the walk (its detail is the run's last), 0 for none.
    int GetError() const { return m_error; }

private:
    bool Walk(CSelection* working);
    void DropWalkState();

    std::string m_body;
    CKspSymbolTable& m_table;
    int m_error = 0;
};

// Runs the walk with the body on the table's document and pushes it on the undo history; an
// error raised in the body is raised again once the copies are discarded.
void KspForEachEvent(const char* body, CKspSymbolTable& table);
