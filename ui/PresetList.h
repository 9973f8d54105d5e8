// The named presets of one family of the program's own property pages, shown in a combo box: a
// preset is the page's saved stream, kept per user under the settings key "Presets\{family}" as a
// binary value, or for 1024 bytes and more as a file in the program folder's "Presets\{family}"
// whose path the value holds. Preset names become file names only as plain names in that folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class IAdviseNewPreset;
class IPersistStream;
class QComboBox;

class CPresetList {
public:
    CPresetList(QComboBox* combo, const uint8_t family[16], IAdviseNewPreset* sink, IPersistStream* page);

    // Finds or adds the family's record (last preset, last page; both -1 when new).
    void Register();
    void SetLastPage(int index);
    // Forgets the remembered preset of the family.
    void ForgetSelection();
    // Fills the combo with the family's names; selects the remembered one when asked and applies it.
    bool Fill(bool selectLast);
    // Loads the selected preset into the page and tells the sink; false when none is selected or
    // it cannot be read.
    bool ApplySelected();
    // Saves the page's state under the name typed in the combo, asking before overwriting.
    bool SaveCurrent();
    // Deletes the preset named in the combo (and its file).
    bool DeleteSelected();

    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" of a 16-byte family id.
    static std::string GuidText(const uint8_t family[16]);
    // The folder of the family's preset files.
    std::string FolderPath() const;
    // The file for a preset name: the name made plain (no folder parts), inside FolderPath().
    std::string FilePathFor(const std::string& name) const;
    // Forgets every family's record (the records otherwise last for the run).
    static void ForgetAllRecords();

    static constexpr uint32_t kMaxRegistryBytes = 1023;
    // Preset files beyond this size are not read.
    static constexpr int64_t kMaxFileBytes = 16 * 1024 * 1024;

    struct SRecord;

private:
    std::string KeyPath() const;
    bool LoadBytes(const std::string& name, std::vector<uint8_t>& out) const;
    bool IsInsideFolder(const std::string& path) const;
    SRecord* Record() const;

    QComboBox* m_pCombo;
    uint8_t m_family[16];
    IAdviseNewPreset* m_pSink;
    IPersistStream* m_pPage;
    int m_record = -1;
};
