// The base of the program's file dialogs: Qt's own (non-native) file dialog, so that extra
// controls can sit below its file-name and type fields, with those controls bound to properties
// by id as in the program's other dialogs.
#pragma once

#include "ui/DlgItemMap.h"

#include <QFileDialog>

class CProperty;
class QGridLayout;
class QLineEdit;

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

    // Qt's filter list of a "^"-separated filter string.
    static QStringList FilterList(const QString& filter);

protected:
    void showEvent(QShowEvent* e) override;
    void accept() override;
    void reject() override;

    CDlgItemMap m_map;

private:
    QWidget* m_extra = nullptr;
    bool m_attached = false;
};

// A resource filter string with its "^" separators.
QString LoadFilterText(int id);
// The string table's text of an id.
QString LoadResText(int id);
