// The program's tool tips. Every live instance is known, so that the "ToolTips" setting switches
// all of them on or off at once.
#pragma once

#include "platform/ui/Rect.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

class QWidget;

// The "ToolTips" setting (default on), read once and then cached.
bool AreToolTipsEnabled();
// Caches and stores the setting and (de)activates every existing tool tip.
void SetToolTipsEnabled(bool on);

class COurToolTipCtrl : public QObject {
public:
    COurToolTipCtrl();
    ~COurToolTipCtrl() override;

    // Starts the control for its owner window; it activates itself as the setting says.
    bool Create(QWidget* owner);
    void Activate(bool on) { m_bActive = on; }
    bool IsActive() const { return m_bActive; }

    // A tool for the whole window.
    void AddTool(QWidget* window, const QString& text);
    // A tool from a string resource; of a text with a line break only what follows the first one.
    void AddToolRes(QWidget* window, int stringId);
    // A tool with its own id over a rectangle of the window.
    void AddToolRect(QWidget* window, const QString& text, const CRect& rect, int toolId);
    void DelTool(QWidget* window, int toolId = 0);
    // The text the tool tip would show at a point of the window; empty when none.
    QString TextAt(const QWidget* window, QPoint pt) const;
    int ToolCount() const { return static_cast<int>(m_tools.size()); }

    // The number of live instances.
    static int InstanceCount();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Tool {
        QPointer<QWidget> window;
        QString text;
        CRect rect;
        int id = 0;  // 0: the whole window
    };
    std::vector<Tool> m_tools;
    bool m_bActive = true;
};

// The text shown for a string resource: what follows the first line break when there is one.
QString ToolTipTextOf(const QString& resourceText);
