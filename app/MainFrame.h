// The main window: the song windows in an MDI area and, until the bars and full menus arrive, the
// File menu built from the command table, whose actions enter the command router.
#pragma once

#include <QMainWindow>

class CChildFrame;
class QMdiArea;
class QMenu;

class CMainFrame : public QMainWindow {
public:
    CMainFrame();

    QMdiArea* GetMdiArea() const { return m_area; }
    CChildFrame* GetActiveChildFrame() const;
    bool IsActiveChildMaximized() const;
    // The caption: the program's name and the active song's title.
    void UpdateTitle();
    void SetStatusText(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenu(QMenu* menu, const int* ids, int count);
    void UpdateMenu(QMenu* menu);

    QMdiArea* m_area;
    CChildFrame* m_lastActive = nullptr;
};
