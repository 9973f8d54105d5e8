// A command target: a static table of command ids (or ranges) with their handlers and update
// handlers. The router offers a command to each target of the chain in turn.
#pragma once

class CCmdUI;

class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;
    // With ui null the command runs; otherwise its update handler fills ui. True when this
    // target has an entry for the id.
    virtual bool OnCmdMsg(int id, CCmdUI* ui) = 0;
};

// One entry of a handler table: ids first..last, handler and update handler (either may be null).
template <class T>
struct SCmdEntry {
    int first;
    int last;
    void (T::*handler)(int id);
    void (T::*update)(CCmdUI* ui);
};

// Looks id up in a table and runs the entry's handler (ui null) or update handler.
template <class T, int N>
bool DispatchCmd(T* target, const SCmdEntry<T> (&table)[N], int id, CCmdUI* ui);

#include "views/base/CmdUI.h"

template <class T, int N>
bool DispatchCmd(T* target, const SCmdEntry<T> (&table)[N], int id, CCmdUI* ui)
{
    for (const SCmdEntry<T>& e : table) {
        if (id < e.first || id > e.last)
            continue;
        if (ui) {
            if (e.update)
                (target->*e.update)(ui);
            else if (e.handler)
                ui->Enable(true);
            else
                continue;
            return true;
        }
        if (!e.handler)
            continue;
        (target->*e.handler)(id);
        return true;
    }
    return false;
}
