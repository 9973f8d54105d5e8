// Presets of a class: factory presets of the object and the user's own.
#include "ui/PresetStore.h"

#include "settings/RegKey.h"
#include "platform/sys/AppPaths.h"
#include "platform/sys/File.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/OwnerDrawButton.h"
#include "platform/ui/Window.h"
#include "platform/ui/PersistStream.h"
#include "platform/ui/Wnd.h"
#include "ui/UiStrings.h"

#include <QComboBox>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

// Lists, loads, saves and deletes the presets of a class, with the object's factory presets and
// the user's own merged in one sorted combo box. The item data decides the route: LoadSelected
// takes a row marked kUserPreset through LoadBytes and LoadFromMemory, and passes another number
// to the factory. FindRememberedState must run before the last preset and page can be remembered,
// as it binds the store to a record shared by stores of the same class. OnRowCommand leads a
// host's combo, Save and Delete notifications to these methods, and AddPresetRowButton builds the
// two buttons.
struct CPresetStore::SRecord {
    uint8_t clsid[16];
    int preset = -1;
    int page = -1;
};

namespace {
// One table for the whole run; records are never removed, so an index stays valid.
std::vector<std::unique_ptr<CPresetStore::SRecord>>& Records()
{
    static std::vector<std::unique_ptr<CPresetStore::SRecord>> records;
    return records;
}
QString ToQ(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
// Must stay outside 0 to kMaxFactoryPresets - 1: the item data is all that tells a user preset
// from a factory index.
constexpr int kUserPreset = -1;

// The class's key of user presets: below the product key for the program's own pages, else an
// absolute path below the current user's root.
std::unique_ptr<CRegKey> OpenKey(CPresetStore::ERoot root, const std::string& path, int mode)
{
    if (root == CPresetStore::rootOwnPages)
        return std::make_unique<CRegKey>(path.c_str(), mode);
    return std::make_unique<CRegKey>(CRegKey::AbsolutePath{}, path.c_str(), mode);
}
}  // namespace

CPresetStore::CPresetStore(QComboBox* combo, const uint8_t clsid[16], IAdviseNewPreset* sink, IPersistStream* object,
                           IFactoryPresets* factory, ERoot root)
    : m_pCombo(combo), m_pSink(sink), m_pObject(object), m_pFactory(factory), m_root(root)
{
    std::memcpy(m_clsid, clsid, sizeof m_clsid);
}

void CPresetStore::ForgetAllRecords()
{
    Records().clear();
}

CPresetStore::SRecord* CPresetStore::Record() const
{
    // Null before FindRememberedState has run, or when the index lies past the end of the table
    // after ForgetAllRecords, so callers test the result.
    return m_record >= 0 && m_record < static_cast<int>(Records().size()) ? Records()[static_cast<size_t>(m_record)].get() : nullptr;
}

void CPresetStore::FindRememberedState()
{
    if (!m_pObject)
        return;
    auto& rs = Records();
    for (size_t i = 0; i < rs.size(); ++i) {
        // Stores of the same class id share the record, whatever their root.
        if (std::memcmp(rs[i]->clsid, m_clsid, sizeof m_clsid) == 0) {
            m_record = static_cast<int>(i);
            return;
        }
    }
    auto r = std::make_unique<SRecord>();
    std::memcpy(r->clsid, m_clsid, sizeof m_clsid);
    rs.push_back(std::move(r));
    m_record = static_cast<int>(rs.size() - 1);
}

void CPresetStore::RememberPage(int index)
{
    if (index != -1 && Record())
        Record()->page = index;
}

int CPresetStore::GetRememberedPage() const
{
    return Record() ? Record()->page : -1;
}

void CPresetStore::ForgetRememberedPreset()
{
    if (Record())
        Record()->preset = -1;
}

std::string CPresetStore::GuidText(const uint8_t g[16])
{
    char buf[40];
    // Bytes 0 to 7 are one 32-bit and two 16-bit little-endian numbers, so an id that starts 78 56
    // 34 12 prints as {12345678-...}. Bytes 8 to 15 print in stored order.
    std::snprintf(buf, sizeof buf, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g[3], g[2],
                  g[1], g[0], g[5], g[4], g[7], g[6], g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15]);
    return buf;
}

std::string CPresetStore::KeyPath() const
{
    // The plug-in roots give absolute paths and the program's own pages a relative one. OpenKey
    // makes the same split, so a new root needs a case here: OpenKey would treat it as absolute,
    // while the fallback below is relative.
    switch (m_root) {
    case rootAudioPlugIns:
        return std::string("SOFTWARE\\Tunemill Music Software\\ActiveMovie\\Presets\\") + GuidText(m_clsid);
    case rootMidiPlugIns:
        return std::string(kMakerKey) + "\\MIDI Filters\\Presets\\" + GuidText(m_clsid);
    case rootOwnPages:
        break;
    }
    return "Presets\\" + GuidText(m_clsid);
}

std::string CPresetStore::FolderPath() const
{
    // The folder does not depend on the root; only the settings key does.
    return GetProgramDataDir() + "/Presets/" + GuidText(m_clsid);
}

bool CPresetStore::IsValidName(const std::string& name)
{
    // ".." is refused anywhere in the name, so "take..2" fails too. Letters outside ASCII pass,
    // because the cast below keeps their UTF-8 bytes above 0x20.
    if (name.empty() || name.find("..") != std::string::npos)
        return false;
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20; });
}

std::string CPresetStore::FilePathFor(const std::string& name) const
{
    // The name is joined unchanged, so it must have passed IsValidName first, as Save makes sure.
    return FolderPath() + "/" + name;
}

bool CPresetStore::IsInsideFolder(const std::string& path) const
{
    std::error_code ec;
    // Resolving both paths first removes ".." parts and follows symbolic links, so the comparison
    // is between real places. A file in a subfolder is refused, since its parent is not the folder
    // itself.
    const fs::path p = fs::weakly_canonical(fs::path(path), ec);
    if (ec)
        return false;
    const fs::path folder = fs::weakly_canonical(fs::path(FolderPath()), ec);
    return !ec && p.parent_path() == folder && IsPlainFileName(p.filename().string());
}

int CPresetStore::InsertSorted(const QString& name, int data)
{
    int at = 0;
    // Stops at the first row that does not sort before the name, ignoring case: "hall" goes to row
    // 1 between "Bright" and "Warm". This works only while the rows are already sorted, so
    // additions must come through here.
    while (at < m_pCombo->count() && QString::compare(m_pCombo->itemText(at), name, Qt::CaseInsensitive) < 0)
        ++at;
    m_pCombo->insertItem(at, name, data);
    return at;
}

void CPresetStore::Report(const QString& text) const
{
    MessageBoxText(m_pCombo ? m_pCombo->window() : nullptr, text, QString(), MB_OK | MB_ICONWARNING);
}

bool CPresetStore::FillList(bool restoreSelection)
{
    if (!m_pObject || !m_pCombo)
        return false;
    m_pCombo->clear();
    m_factoryCount = 0;
    if (m_pFactory) {
        std::string name;
        // The cap ends the loop even if the object never answers false, and keeps the indexes in
        // the range reserved for factory presets.
        for (int i = 0; i < kMaxFactoryPresets && m_pFactory->GetFactoryPresetName(i, name); ++i) {
            InsertSorted(ToQ(name), i);
            ++m_factoryCount;
        }
    }
    std::unique_ptr<CRegKey> key = OpenKey(m_root, KeyPath(), CRegKeyBase::modeOpen);
    if (key->IsOpen()) {
        std::string name;
        for (uint32_t i = 0; RegEnumValue(*key, i, &name) == REG_OK; ++i) {
            if (name.empty())
                continue;
            // Presets of the same name share one row. If factory preset 5 is "Warm" and the user
            // saved a "Warm", the row's data changes from 5 to -1 and LoadSelected reads the
            // user's bytes. The factory one is listed again when the list is refilled after the
            // user's is deleted.
            const int existing = m_pCombo->findText(ToQ(name), Qt::MatchExactly);
            if (existing >= 0)
                m_pCombo->setItemData(existing, kUserPreset);  // the user's takes over the factory item
            else
                InsertSorted(ToQ(name), kUserPreset);
        }
    }
    // The record holds a row number of the merged list, not a name. An index past the end, for
    // example because presets have gone since, selects nothing.
    const int last = Record() ? Record()->preset : -1;
    m_pCombo->setCurrentIndex(restoreSelection && last < m_pCombo->count() ? last : -1);
    if (m_pCombo->currentIndex() < 0)
        m_pCombo->setEditText(QString());
    // The result is dropped: the return value tells whether there is a source of presets, not
    // whether one was loaded.
    LoadSelected();
    return key->IsOpen() || m_factoryCount > 0;
}

bool CPresetStore::LoadBytes(const std::string& name, std::vector<uint8_t>& out) const
{
    std::unique_ptr<CRegKey> key = OpenKey(m_root, KeyPath(), CRegKeyBase::modeOpen);
    if (!key->IsOpen())
        return false;
    uint32_t type = 0, size = 0;
    if (RegQueryValue(*key, name, &type, nullptr, &size) != REG_OK)
        return false;
    // Text means the preset lives in a file and the value is its path, as Save writes it for
    // streams above kMaxRegistryBytes. Other types hold the bytes directly.
    if (type == REG_SZ) {
        const std::string path = key->GetStringEx(name.c_str(), "");
        // The path comes from the settings file: read only files of this class's folder.
        if (path.empty() || !IsInsideFolder(path))
            return false;
        std::error_code ec;
        // Checked before reading, so an empty or oversized file is never loaded; the length is
        // compared again afterwards in case the file changed meanwhile.
        const auto bytes = fs::file_size(path, ec);
        if (ec || bytes == 0 || bytes > static_cast<uintmax_t>(kMaxFileBytes))
            return false;
        return ReadWholeFile(path, out) && out.size() == bytes;
    }
    if (size == 0)
        return false;
    out.resize(size);
    // A short read counts as a failure, so the object is not given a partly filled buffer.
    return key->GetBinary(name.c_str(), out.data(), size) == size;
}

bool CPresetStore::LoadFromMemory(std::vector<uint8_t> bytes)
{
    CMemFile stream(std::move(bytes));
    // The flag covers just the Load call, so that a host can tell changes made by loading from the
    // user's own. It is false again before the sink hears of the new preset.
    m_loading = true;
    const bool ok = m_pObject->Load(stream) == S_OK;
    m_loading = false;
    return ok;
}

bool CPresetStore::LoadSelected()
{
    if (!m_pObject || !m_pCombo)
        return false;
    const int index = m_pCombo->currentIndex();
    if (index < 0)
        return false;
    const int data = m_pCombo->itemData(index).toInt();
    bool ok;
    if (data == kUserPreset) {
        std::vector<uint8_t> bytes;
        // If the bytes cannot be read, LoadFromMemory is not called and the object keeps its
        // state.
        ok = LoadBytes(m_pCombo->itemText(index).toStdString(), bytes) && LoadFromMemory(std::move(bytes));
    } else {
        m_loading = true;
        ok = m_pFactory && m_pFactory->LoadFactoryPreset(data);
        m_loading = false;
    }
    if (!ok)
        return false;
    if (m_pSink)
        m_pSink->OnNewPreset();
    // Recorded after success only, so a preset that fails to load does not replace the remembered
    // one.
    if (Record())
        Record()->preset = index;
    return true;
}

// True means the notification belongs to the row, not that the action worked: the results of
// LoadSelected, Save and Delete are dropped. Other codes from the three controls also answer true,
// with nothing done.
bool CPresetStore::OnRowCommand(int id, int code)
{
    if (id == kComboId && code == CBN_SELCHANGE)
        LoadSelected();
    else if (id == kSaveId && code == BN_CLICKED)
        Save();
    else if (id == kDeleteId && code == BN_CLICKED)
        Delete();
    else
        return id == kComboId || id == kSaveId || id == kDeleteId;
    return true;
}

void CPresetStore::AddName(const std::string& name, int data)
{
    if (!m_pObject || !m_pCombo)
        return;
    const QString qname = ToQ(name);
    int index = m_pCombo->findText(qname, Qt::MatchExactly);
    if (index < 0)
        index = InsertSorted(qname, data);
    else
        m_pCombo->setItemData(index, data);
    m_pCombo->setCurrentIndex(index);
}

bool CPresetStore::Save()
{
    if (!m_pObject || !m_pCombo)
        return false;
    // The limit counts UTF-16 units, so the UTF-8 name can be longer than 256 bytes.
    const std::string name = m_pCombo->currentText().left(256).toStdString();
    if (name.empty())
        return false;
    if (!IsValidName(name)) {
        Report(QStringLiteral("A preset name cannot hold \"/\", \"\\\" or \"..\"."));
        return false;
    }
    const QString qname = ToQ(name);
    // Factory rows are searched as well, so saving under a factory name also asks first.
    if (m_pCombo->findText(qname, Qt::MatchExactly) >= 0 &&
        MessageBoxText(m_pCombo->window(), LoadUiString(kStrOverwritePreset), QString(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return false;
    std::unique_ptr<CRegKey> key = OpenKey(m_root, KeyPath(), CRegKeyBase::modeCreate);
    CMemFile stream;
    // The steps run in order and stop at the first failure: without an open key the object is not
    // asked to save. An empty stream counts as a failure, as LoadBytes would refuse it later.
    bool ok = key->IsOpen() && m_pObject->Save(stream, true) == S_OK && stream.GetLength() >= 1;
    if (ok) {
        const std::vector<uint8_t>& bytes = stream.Data();
        if (bytes.size() <= kMaxRegistryBytes) {
            ok = key->SetBinary(name.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size())) == REG_OK;
        } else {
            std::error_code ec;
            fs::create_directories(FolderPath(), ec);
            const std::string path = FilePathFor(name);
            // The file comes before the value, so a failed write does not leave a new value
            // pointing to it.
            ok = !ec && WriteWholeFileSafely(path, bytes.data(), bytes.size()) &&
                 key->SetString(name.c_str(), path.c_str()) == REG_OK;
        }
    }
    if (!ok) {
        Report(QStringLiteral("The preset \"%1\" could not be saved.").arg(qname));
        return false;
    }
    AddName(name, kUserPreset);
    // AddName has just selected the row, so the current index is that of the saved preset; the
    // order of these two steps matters.
    if (Record())
        Record()->preset = m_pCombo->currentIndex();
    return true;
}

bool CPresetStore::Delete()
{
    if (!m_pObject || !m_pCombo)
        return false;
    const QString qname = m_pCombo->currentText();
    // Goes by the text in the combo, so a typed name works without a selection.
    const int index = m_pCombo->findText(qname, Qt::MatchExactly);
    if (index < 0)
        return false;
    if (m_pCombo->itemData(index).toInt() != kUserPreset) {
        MessageBeep();  // factory presets stay
        return false;
    }
    const std::string name = qname.toStdString();
    m_pCombo->removeItem(index);
    m_pCombo->setCurrentIndex(-1);
    m_pCombo->setEditText(QString());
    std::unique_ptr<CRegKey> key = OpenKey(m_root, KeyPath(), CRegKeyBase::modeCreate);
    if (!key->IsOpen())
        return false;
    uint32_t type = 0, size = 0;
    if (RegQueryValue(*key, name, &type, nullptr, &size) == REG_OK) {
        if (type == REG_SZ) {
            // The path has to be read and the file removed before DeleteValue, which discards the
            // only link to it.
            const std::string path = key->GetStringEx(name.c_str(), "");
            // Never a file outside the class's folder, whatever the settings file says.
            if (!path.empty() && IsInsideFolder(path))
                std::remove(path.c_str());
        }
        key->DeleteValue(name.c_str());
    }
    // The rows after the deleted one have moved up, so the remembered number would point to a
    // different preset.
    ForgetRememberedPreset();
    return true;
}

QPushButton* AddPresetRowButton(QWidget* parent, int id, bool save, const CRect& r)
{
    const int bitmap = save ? CPresetStore::kSaveBitmap : CPresetStore::kDeleteBitmap;
    // The bitmap id is captured by value because the painter runs long after this function has
    // returned.
    auto* btn = new COwnerDrawButton(parent, [bitmap](const COwnerDrawItem& item) {
        DrawBitmapButton(bitmap, item);
        if (item.itemState & ODS_FOCUS) {
            CRect focus = item.rcItem;
            focus.DeflateRect(1, 1);
            item.pDC->DrawFocusRect(focus);
        }
    });
    const QString tip = LoadUiString(save ? kStrSave : kStrDelete);
    SetDlgCtrlID(btn, id);
    btn->setToolTip(tip);
    // The button shows a bitmap and no text, so the accessible name is what a screen reader can
    // announce.
    btn->setAccessibleName(tip);
    btn->setGeometry(r.ToQRect());
    btn->show();
    return btn;
}

QPushButton* AddPresetRowButton(CDialog* dialog, int id, const CRect& r)
{
    // The look follows from the id: kSaveId gives the Save button, another id the Delete button.
    QPushButton* btn = AddPresetRowButton(dialog, id, id == CPresetStore::kSaveId, r);
    // With the dialog as context object, Qt drops the connection when the dialog is destroyed, so
    // the captured pointer is not used afterwards.
    QObject::connect(btn, &QPushButton::clicked, dialog, [dialog, id, btn] { dialog->OnCommand(id, BN_CLICKED, btn); });
    return btn;
}
