// Help > View README: the program's user documentation, the README installed with it
// (share/doc/hearthdesk/README.md beside the program's prefix, else under the prefix it was built
// for), shown as rich text in a window of its own. Where none is installed the item is disabled.
#pragma once

#include <QDialog>

#include <string>

class QTextBrowser;

class CReadmeWindow : public QDialog {
public:
    // One window at a time: shows the file in it (made when missing), raised over parent.
    static CReadmeWindow* Show(QWidget* parent, const std::string& path);
    static CReadmeWindow* Current();
    QTextBrowser* GetBrowser() const { return m_browser; }

private:
    explicit CReadmeWindow(QWidget* parent);
    bool Load(const std::string& path);

    QTextBrowser* m_browser;
};
