// The Toolbars dialog: a check box per bar that shows or hides it at once, and Flat Style.
#pragma once

#include <QDialog>

class CMainFrame;

class CToolbarDlg : public QDialog {
public:
    explicit CToolbarDlg(CMainFrame* frame);
};
