// "Initialization File Settings": every key of the settings file's default section "WINTUNE", in
// file order, shown as "key=value"; a key is set or deleted directly. Values are read by their
// key, so a long value or one holding "=" is shown and written back whole.
#pragma once

#include "ui/GenDialog.h"

#include <string>

class QLineEdit;
class QListWidget;

class CIniFilesDlg : public CGenDialog {
public:
    enum EIds { kTemplateId = 254, kListId = 1268, kOptionId = 1269, kValueId = 1221, kSetId = 1270, kDeleteId = 1184 };

    // file: the settings file's path (the application's "TUNEMILL.INI").
    CIniFilesDlg(const std::string& file, QWidget* parent);

    QListWidget* GetList() const { return m_list; }
    QLineEdit* GetOption() const { return m_option; }
    QLineEdit* GetValue() const { return m_value; }

    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    bool OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FillList();
    // Shows the selected line's value and, with option, its key; clears them without a selection.
    void ShowSelection(bool option);
    // Selects the first line that begins with key and "=" (case aside); none when none does.
    void SelectKey(const QString& key);
    void SelectRow(int row);
    void OnSet();
    void OnDelete();

    std::string m_file;
    QListWidget* m_list = nullptr;
    QLineEdit* m_option = nullptr;
    QLineEdit* m_value = nullptr;
};
