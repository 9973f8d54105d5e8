// Save a project: the file type follows the typed extension and the name follows the chosen
// type; "&Options..." sets the song's mark for media players.
#pragma once

#include "app/GenFileDialog.h"

class CSeq;

class CFileSaveDlg : public CGenFileDialog {
public:
    enum { kTemplateId = 267, kHelpId = 540, IDC_OPTIONS = 446 };

    // fileFormat: the format the song was read from (0 native ... 5 RIFF MIDI format 1).
    CFileSaveDlg(CSeq* song, int fileFormat, const QString& fileName, QWidget* parent);

    // The chosen type, one-based in the filter ("Normal" 1 ... "RIFF MIDI Format 1" 8).
    int GetChosenType() const { return m_chosenType; }

    // The type of a song's file format; the extension of a filter entry (from 0); the entry a
    // typed extension (with its dot) switches to, -1 when it switches to none.
    static int TypeOfFormat(int fileFormat);
    static QString ExtensionOfEntry(int entry);
    static int EntryOfExtension(const QString& extension);

    // What the dialog does when the user picks a type or types a name.
    void OnTypeChange(int entry);
    void OnNameChange();
    void OnOptions();

private:
    CSeq* m_song;
    int m_chosenType = 1;
    bool m_inChange = false;
};
