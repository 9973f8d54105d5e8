// A panel with drawing controls in a panel window, played and designed with real mouse and key
// events at panel points (the window is not scrolled unless a test scrolls it).
#pragma once

#include "panels/model/Cluster.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelUndoActions.h"
#include "panels/model/WidgetFactory.h"
#include "panels/ui/PanelDesignerDialogs.h"
#include "support/MouseInput.h"
#include "support/PanelTestHost.h"
#include "views/panel/PanelWnd.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

#include <memory>
#include <string>
#include <vector>

// The designer's dialogs as a test answers them.
struct CFakeDesignerDialogs : IPanelDesignerDialogs {
    // Records the widget offered and answers false, as AssignWidget does, so a test reads from the
    // lists which widget reached which dialog.
    bool EditWidgetProperties(QWidget*, CPanel*, CPanelUndoHistory*, CWidget* widget) override
    {
        edited.push_back(widget);
        return false;
    }
    bool AssignWidget(QWidget*, CPanel*, CWidget* widget) override
    {
        assigned.push_back(widget);
        return false;
    }
    // The pointer carries a value both ways: what it holds on entry is logged first, then it is
    // overwritten with color. Swapping the two steps would log the answer instead of the initial
    // colour.
    bool ChooseWidgetColor(QWidget*, uint32_t* chosen) override
    {
        initials.push_back(*chosen);
        *chosen = color;
        return true;
    }
    std::vector<CWidget*> edited, assigned;
    std::vector<uint32_t> initials;
    uint32_t color = PanelRgb(255, 0, 0);
};

// Build the scene with Add, then call Show before sending input or calling Steps: both use the
// window, and its pointer is null until then.
class PanelWndFixture : public ::testing::Test {
protected:
    PanelWndFixture() : panel(std::make_unique<CPanel>(&hostApp, nullptr))
    {
        Root()->SetPortAddressed(true);
        Root()->SetRect(0, 0, 380, 260);
        SetPanelDesignerDialogs(&dialogs);
    }
    // The dialogs object is a member, so its registration is withdrawn before it dies. The window
    // goes before the panel because it was built on the panel's raw pointer.
    ~PanelWndFixture() override
    {
        SetPanelDesignerDialogs(nullptr);
        window.reset();
        panel.reset();
    }

    CWCluster* Root() const { return panel->GetRootCluster(); }
    // A null parent means the root cluster.
    CWidget* Add(int type, int x, int y, int w, int h, CWCluster* parent = nullptr)
    {
        CWidget* widget = CWidgetCtlFactory::CreateWidget(type, panel.get(), parent ? parent : Root());
        // Addressed to an output port: active without a song.
        widget->SetPortAddressed(true);
        widget->RefreshActive();
        widget->SetRect(x, y, w, h);
        return widget;
    }
    CPanelWnd& Show(int w = 400, int h = 300)
    {
        window = std::make_unique<CPanelWnd>(panel.get());
        window->setAttribute(Qt::WA_DontShowOnScreen);
        window->resize(w, h);
        window->show();
        // Runs the events still queued from showing and resizing, so they are handled before a
        // test sends input.
        QApplication::processEvents();
        return *window;
    }
    void Design(bool on = true) { panel->SetDesignMode(on); }
    QWidget* Port() const { return window->viewport(); }

    // A move has no button that caused it, so the held buttons go only into the state argument; a
    // drag needs Qt::LeftButton there.
    void Move(int x, int y, Qt::MouseButtons held = Qt::NoButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        SendMouse(Port(), QEvent::MouseMove, {x, y}, Qt::NoButton, held, mods);
    }
    void Press(int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
    {
        SendMouse(Port(), QEvent::MouseButtonPress, {x, y}, button, button, mods);
    }
    void Release(int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
    {
        SendMouse(Port(), QEvent::MouseButtonRelease, {x, y}, button, Qt::NoButton, mods);
    }
    // Press, moves and release, the left button held between.
    void Drag(std::vector<QPoint> points, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // With one point the loop does not run, and press and release meet at the same place,
        // which is how Click uses it. The list must not be empty, since front() and back() read it
        // unconditionally.
        Press(points.front().x(), points.front().y(), mods);
        for (size_t i = 1; i < points.size(); ++i)
            Move(points[i].x(), points[i].y(), Qt::LeftButton, mods);
        Release(points.back().x(), points.back().y(), mods);
    }
    void Click(int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier) { Drag({{x, y}}, mods); }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString(),
             QEvent::Type type = QEvent::KeyPress)
    {
        QKeyEvent e(type, key, mods, text);
        QApplication::sendEvent(window.get(), &e);
    }
    // Key code 0 leaves only the text to tell the character.
    void Type(QChar c) { Key(0, Qt::NoModifier, QString(c)); }
    static SPanelRect RectOf(CWidget* w) { return w->GetCtl()->GetRect(); }
    std::vector<CWidget*> Selected() const
    {
        std::vector<CWidget*> out;
        for (int i = 0; i < panel->GetSelectedCount(); ++i)
            out.push_back(panel->GetSelectedAt(i));
        return out;
    }
    // Oldest step first, so back() is the latest one.
    std::vector<std::string> Steps() const
    {
        std::vector<std::string> out;
        CPanelUndoHistory& h = window->GetUndoHistory();
        for (int i = 0; i < h.GetCount(); ++i)
            out.push_back(h.GetAt(i)->GetName());
        return out;
    }

    // Members are built in this order and destroyed in reverse, so hostApp exists before the panel
    // that takes its address.
    CPanelDrawingSetup setup;
    CPanelHostDefaults hostApp;
    CFakeDesignerDialogs dialogs;
    std::unique_ptr<CPanel> panel;
    std::unique_ptr<CPanelWnd> window;
};
