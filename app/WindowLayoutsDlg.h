// The Window Layouts dialog: the layout files of the layout folder in a list, loading one onto
// the song, adding the song's current views as a new layout, deleting and renaming layouts, and
// the two layout options, which are stored as soon as they change.
#pragma once

#include "ui/GenDialog.h"
#include "props/PropBool.h"

#include <functional>
#include <string>

class CTunemillDoc;
class QListWidget;
class QPushButton;

class CWindowLayoutsDlg : public CGenDialog {
public:
    enum EIds {
        kTemplateId = 255,
        kListId = 1268,
        kAddId = 1271,
        kRenameId = 1272,
        kLoadFromSqpId = 1274,
        kCloseOldId = 1275,
        kDeleteId = 1184,
    };
    // Entry kinds of the list.
    enum { kLayoutEntry = 1 };

    CWindowLayoutsDlg(CTunemillDoc* doc, const std::string& folder, const std::string& selectName, QWidget* parent);

    // After OK: the chosen layout's name and entry kind.
    const std::string& GetChosenName() const { return m_chosenName; }
    int GetChosenKind() const { return m_chosenKind; }
    QListWidget* GetList() const { return m_list; }
    // Fills the list from the folder, selecting the entry of that name (else the first).
    void FillList(const std::string& select);

    // What asks the user for a name (Add, Rename); tests answer it. Empty means cancelled.
    using NamePrompt = std::function<bool(int captionId, int labelId, std::string& name)>;
    static void SetNamePrompt(NamePrompt prompt);

    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnAdd();
    void OnDelete();
    void OnRename();
    void OnSelChange();
    void OnOption(int id);
    std::string SelectedName() const;
    std::string PathOf(const std::string& name) const;
    bool AskName(int captionId, int labelId, std::string& name);

    CTunemillDoc* m_doc;
    std::string m_folder;
    std::string m_selectName;
    CPropBool m_closeOld;
    CPropBool m_loadFromSqp;
    QListWidget* m_list = nullptr;
    QPushButton* m_load = nullptr;
    std::string m_chosenName;
    int m_chosenKind = 0;
};
