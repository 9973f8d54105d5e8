// The staff frame's note-duration field: one duration property edited in place. Tab, Enter, Space,
// Up, Down, Left at the start and Right at the end take the typed value and give the keys back to
// the frame; Esc and a click elsewhere drop it and show the view's duration again.
#pragma once

#include "ui/PropEditCtrl.h"

#include <functional>

class CDurationEdit : public CPropEditCtrl {
public:
    // commit: the typed value was taken (the property holds it); leave: the keys go back.
    CDurationEdit(CProperty* prop, std::function<void(bool commit)> leave);

protected:
    bool OnKeyDown(QKeyEvent* e) override;
    void OnSetFocus() override;
    void OnKillFocus() override;

private:
    void Leave(bool commit);

    std::function<void(bool commit)> m_leave;
    bool m_commit = false;
    bool m_leaving = false;
};
