// The presets of one class, shown in a combo box whose items are sorted by name: the factory
// presets the object ships (item data 0 to 1023) and the user's own (item data -1). A user
// preset is the object's saved stream, kept per user under a root chosen by the kind of object
// (the product key's "Presets" for the program's own pages, "...\ActiveMovie\Presets" for audio
// plug-ins, "...\MIDI Filters\Presets" for MIDI plug-ins), in the class's key as a binary value,
// or for 1024 bytes and more as a file in the program-data folder's "Presets\{class id}" whose
// path the value holds. Preset names with folder separators or ".." are refused, and only files
// of that folder are ever read or deleted. The store remembers, per class and for the run, the
// last preset and the last tab.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CDialog;
struct CRect;
class IAdviseNewPreset;
class IPersistStream;
class QComboBox;
class QPushButton;
class QString;
class QWidget;

// The presets an object ships.
class IFactoryPresets {
public:
    virtual ~IFactoryPresets() = default;
    // The name of preset index; false past the last.
    virtual bool GetFactoryPresetName(int index, std::string& name) = 0;
    virtual bool LoadFactoryPreset(int index) = 0;
};

class CPresetStore {
public:
    enum ERoot { rootOwnPages, rootAudioPlugIns, rootMidiPlugIns };
    // The preset row's controls in every host: the combo box, Save and Delete.
    enum ERowIds { kComboId = 1448, kSaveId = 1449, kDeleteId = 1450 };
    enum ERowBitmaps { kSaveBitmap = 331, kDeleteBitmap = 329 };

    CPresetStore(QComboBox* combo, const uint8_t clsid[16], IAdviseNewPreset* sink, IPersistStream* object,
                 IFactoryPresets* factory = nullptr, ERoot root = rootOwnPages);

    // Finds or adds the class's remembered state (last preset, last page; both -1 when new).
    void FindRememberedState();
    // Remembers the tab shown (-1 changes nothing).
    void RememberPage(int index);
    // The remembered tab; -1 when none.
    int GetRememberedPage() const;
    // Forgets the class's remembered preset (the user changed a value).
    void ForgetRememberedPreset();
    // Fills the combo with the factory and user presets; selects the remembered one when asked
    // and loads it. False when the object has no stream or the class has no presets key.
    bool FillList(bool restoreSelection);
    // Loads the selected preset into the object and tells the sink; false when none is selected
    // or it cannot be read.
    bool LoadSelected();
    // Saves the object's state under the name typed in the combo, asking before overwriting; a
    // refused name or a failed save is reported and listed nowhere.
    bool Save();
    // Deletes the user preset named in the combo (and its file); a factory preset beeps.
    bool Delete();
    // A notification of the row: a choice in the combo loads it, Save and Delete clicked; false
    // for another control.
    bool OnRowCommand(int id, int code);
    // Adds or takes over the item of that name with the data and selects it.
    void AddName(const std::string& name, int data);
    // True while a preset is being loaded (the object's change notices are not the user's then).
    bool IsLoading() const { return m_loading; }
    int GetFactoryCount() const { return m_factoryCount; }

    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" of a 16-byte class id.
    static std::string GuidText(const uint8_t clsid[16]);
    // The folder of the class's preset files.
    std::string FolderPath() const;
    // The file of a preset name inside FolderPath().
    std::string FilePathFor(const std::string& name) const;
    // Whether a typed name can name a preset: not empty, no folder separator, no "..", no
    // control character.
    static bool IsValidName(const std::string& name);
    // The settings key path of the class's user presets, for the root.
    std::string KeyPath() const;
    // Forgets every class's record (the records otherwise last for the run).
    static void ForgetAllRecords();

    static constexpr uint32_t kMaxRegistryBytes = 1023;
    static constexpr int kMaxFactoryPresets = 1024;
    // Preset files beyond this size are not read.
    static constexpr int64_t kMaxFileBytes = 16 * 1024 * 1024;

    struct SRecord;

private:
    bool LoadBytes(const std::string& name, std::vector<uint8_t>& out) const;
    bool LoadFromMemory(std::vector<uint8_t> bytes);
    bool IsInsideFolder(const std::string& path) const;
    int InsertSorted(const QString& name, int data);
    void Report(const QString& text) const;
    SRecord* Record() const;

    QComboBox* m_pCombo;
    uint8_t m_clsid[16];
    IAdviseNewPreset* m_pSink;
    IPersistStream* m_pObject;
    IFactoryPresets* m_pFactory;
    ERoot m_root;
    int m_factoryCount = 0;
    bool m_loading = false;
    int m_record = -1;
};

// The row's Save or Delete button (by its id) on a dialog: owner-drawn with its bitmap (331,
// 329), a focus rectangle one pixel inside, its text as tool tip; a click is the dialog's
// command with BN_CLICKED.
QPushButton* AddPresetRowButton(CDialog* dialog, int id, const CRect& r);
// The same button (Save or Delete) on any window under its id; the caller connects its click.
QPushButton* AddPresetRowButton(QWidget* parent, int id, bool save, const CRect& r);
