// "SoundFont Banks": the song's SoundFont file of each bank 1..127 (row 0 is the synthesizer's own
// General MIDI set), attached from a file, detached, and the folders searched for moved files.
#pragma once

#include "resources/CommandIds.h"
#include "ui/GenDialog.h"

#include <functional>
#include <string>

class CSoundFontBanks;
class CTunemillDoc;
class QListWidget;
class QPushButton;

class CSoundFontsDlg : public CGenDialog {
public:
    enum EIds { kTemplateId = 287, kListId = 1144, kAttachId = 1378, kDetachId = 1379, kLocationsId = 1380 };

    CSoundFontsDlg(CTunemillDoc& doc, CSoundFontBanks& banks, QWidget* parent);

    // Tests choose the file instead of the file dialog: (title, folder, present file) -> path or "".
    using FileChooser = std::function<std::string(const std::string& folder, const std::string& present)>;
    static void SetFileChooser(FileChooser chooser);

    QListWidget* GetList() const { return m_list; }
    // The dialog's actions (the buttons call them).
    void Attach();
    void Detach();
    void EditLocations();

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code, QWidget* ctrl) override;

private:
    void OnSelChange();
    int SelectedBank() const;
    void Redraw();

    CTunemillDoc& m_doc;
    CSoundFontBanks& m_banks;
    QListWidget* m_list = nullptr;
    QPushButton* m_attach = nullptr;
    QPushButton* m_detach = nullptr;
};

// Command ID_TOOLS_SOUNDFONTS: the dialog for the document, then hint 22 to its views.
void RunSoundFontsDialog(CTunemillDoc& doc, QWidget* parent);
