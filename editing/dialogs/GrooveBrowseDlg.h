// "Open Groove File": an open-file dialog for groove files with the groove folder's own two
// buttons below it: "&Set Default" makes the folder shown the groove folder's default, "Go to
// &Default" closes the dialog to return to that default.
#pragma once

#include <QFileDialog>

class CUserPath;

class CGrooveBrowseDlg : public QFileDialog {
public:
    enum { kTemplateId = 247, kSetDefaultId = 444, kGoToDefaultId = 448 };

    CGrooveBrowseDlg(CUserPath& folder, QWidget* parent = nullptr);

    // Whether the dialog closed through "Go to &Default".
    bool WentToDefault() const { return m_goToDefault; }
    // The chosen file ("" when none or after "Go to &Default").
    QString GetPathName() const;

private:
    CUserPath& m_folder;
    bool m_goToDefault = false;
};
