// The base of the program's file dialogs: Qt's own (non-native) file dialog, so that extra
// controls can sit below its file-name and type fields, with those controls bound to properties
// by id as in the program's other dialogs.
#pragma once

#include "ui/DlgItemMap.h"

#include <QFileDialog>

#include <initializer_list>
#include <utility>

class CProperty;
class QGridLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

class CGenFileDialog : public QFileDialog {
public:
    // filter: the "^"-separated pairs of a filter string ("Name^*.a;*.b^...").
    CGenFileDialog(bool open, const QString& defaultExt, const QString& fileName, const QString& filter, QWidget* parent);
    ~CGenFileDialog() override;

    bool BindProperty(int id, CProperty* prop) { return m_map.Bind(id, prop); }
    // The area below the dialog's own fields where the extra controls go.
    QWidget* ExtraArea();
    // The dialog's file-name field, or null in another layout.
    QLineEdit* NameEdit() const;
    // The chosen path ("" before OK).
    QString GetPathName() const;
    // The index of the filter in use, from 0.
    int FilterIndex() const;
    void SelectFilterIndex(int index);
    // The file picked in the list or typed in the name field ("" for none).
    QString CurrentPath() const;

    // Starts in one of the user's folders (a value name of GetAppUserFolder); ExecForPath then
    // remembers the chosen file's folder there.
    void StartInUserFolder(const char* valueName);
    // Runs the dialog: the chosen path, "" on Cancel.
    QString ExecForPath();

    // The column beside the dialog's list and fields, over all its rows (made by AddSidePanel).
    QWidget* SidePanel() const { return m_side; }

    // Qt's filter list of a "^"-separated filter string.
    static QStringList FilterList(const QString& filter);

protected:
    // The side panel, its controls going into the column returned; FinishSidePanel puts each
    // value label under its title, indented (the panel stays narrow beside the file list), and
    // places the panel.
    QVBoxLayout* AddSidePanel(int templateId);
    void FinishSidePanel(std::initializer_list<std::pair<const char*, QLabel*>> rows);

    void showEvent(QShowEvent* e) override;
    void accept() override;
    void reject() override;

    CDlgItemMap m_map;

private:
    QWidget* m_extra = nullptr;
    QWidget* m_side = nullptr;
    const char* m_folderName = nullptr;
    bool m_attached = false;
};

// A resource filter string with its "^" separators.
QString LoadFilterText(int id);
// The string table's text of an id.
QString LoadResText(int id);
