// Presets of the program's own property pages.
#include "ui/PresetList.h"

#include "settings/RegKey.h"
#include "platform/sys/AppPaths.h"
#include "platform/sys/File.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PersistStream.h"
#include "platform/ui/Wnd.h"
#include "ui/UiStrings.h"

#include <QComboBox>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

// Stores the state of a property page under names the user types and loads it back through a combo
// box. Register ties the object to a record shared by all objects of the same family; until it has
// run, m_record is -1 and nothing is remembered. Fill lists the stored names and ends in
// ApplySelected, which passes the bytes to the page and then tells the sink. SaveCurrent and
// DeleteSelected change the store and the combo together, so the row numbers stay in step with the
// names.
struct CPresetList::SRecord {
    uint8_t family[16];
    int preset = -1;
    int page = -1;
};

namespace {
// One table for the whole run; records are never removed, so an index stays valid.
std::vector<std::unique_ptr<CPresetList::SRecord>>& Records()
{
    // Holding the records by unique_ptr keeps a record's address the same when the vector grows.
    static std::vector<std::unique_ptr<CPresetList::SRecord>> records;
    return records;
}
QString ToQ(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

CPresetList::CPresetList(QComboBox* combo, const uint8_t family[16], IAdviseNewPreset* sink, IPersistStream* page)
    : m_pCombo(combo), m_pSink(sink), m_pPage(page)
{
    std::memcpy(m_family, family, sizeof m_family);
}

void CPresetList::ForgetAllRecords()
{
    Records().clear();
}

CPresetList::SRecord* CPresetList::Record() const
{
    // The index is checked against the present size of the table, so an unregistered object (-1),
    // or one whose index lies past the end after ForgetAllRecords, gets null. Callers must test
    // for it.
    return m_record >= 0 && m_record < static_cast<int>(Records().size()) ? Records()[static_cast<size_t>(m_record)].get() : nullptr;
}

void CPresetList::Register()
{
    if (!m_pPage)
        return;
    auto& rs = Records();
    for (size_t i = 0; i < rs.size(); ++i) {
        // A family met before reuses its record, which is how a page opened again finds its last
        // preset.
        if (std::memcmp(rs[i]->family, m_family, sizeof m_family) == 0) {
            m_record = static_cast<int>(i);
            return;
        }
    }
    auto r = std::make_unique<SRecord>();
    std::memcpy(r->family, m_family, sizeof m_family);
    rs.push_back(std::move(r));
    m_record = static_cast<int>(rs.size() - 1);
}

void CPresetList::SetLastPage(int index)
{
    if (index != -1 && Record())
        Record()->page = index;
}

void CPresetList::ForgetSelection()
{
    if (Record())
        Record()->preset = -1;
}

std::string CPresetList::GuidText(const uint8_t g[16])
{
    char buf[40];
    // The first three groups are little-endian numbers, so their bytes print in reverse: 01 02 03
    // 04 05 06 07 08 gives {04030201-0605-0807-...}. The last eight bytes keep their order. The
    // text takes 38 characters and the terminator, which fits in buf.
    std::snprintf(buf, sizeof buf, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g[3], g[2],
                  g[1], g[0], g[5], g[4], g[7], g[6], g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15]);
    return buf;
}

std::string CPresetList::KeyPath() const
{
    return "Presets\\" + GuidText(m_family);
}

std::string CPresetList::FolderPath() const
{
    return GetProgramDataDir() + "/Presets/" + GuidText(m_family);
}

std::string CPresetList::FilePathFor(const std::string& name) const
{
    std::string plain = name;
    // The cast to unsigned char matters: where char is signed, the bytes of a UTF-8 letter would
    // be negative and be replaced like control characters. "a/b" becomes "a_b".
    for (char& c : plain)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    // SaveCurrent refuses only an empty name, so a name that is still not plain has to be made
    // usable here.
    if (!IsPlainFileName(plain))
        plain = "_" + plain;
    return FolderPath() + "/" + plain;
}

bool CPresetList::IsInsideFolder(const std::string& path) const
{
    std::error_code ec;
    // Both paths are resolved before they are compared, so ".." parts and symbolic links cannot
    // disguise the real place. The parent must equal the folder, which also refuses files in
    // subfolders.
    const fs::path p = fs::weakly_canonical(fs::path(path), ec);
    if (ec)
        return false;
    const fs::path folder = fs::weakly_canonical(fs::path(FolderPath()), ec);
    return !ec && p.parent_path() == folder && IsPlainFileName(p.filename().string());
}

bool CPresetList::Fill(bool selectLast)
{
    if (!m_pPage || !m_pCombo)
        return false;
    m_pCombo->clear();
    CRegKey key(KeyPath().c_str(), CRegKeyBase::modeOpen);
    if (!key.IsOpen())
        return false;
    QStringList names;
    std::string name;
    // An unnamed value is left out; SaveCurrent never writes one.
    for (uint32_t i = 0; RegEnumValue(key, i, &name) == REG_OK; ++i)
        if (!name.empty())
            names.push_back(ToQ(name));
    names.sort(Qt::CaseInsensitive);
    m_pCombo->addItems(names);
    // The remembered preset is a row number in the sorted list, not a name, so a change to the
    // sorting changes which preset comes back.
    const int last = Record() ? Record()->preset : -1;
    m_pCombo->setCurrentIndex(selectLast && last < m_pCombo->count() ? last : -1);
    if (m_pCombo->currentIndex() < 0)
        m_pCombo->setEditText(QString());
    // With no row selected this does nothing and its result is dropped: Fill answers true once the
    // key is open.
    ApplySelected();
    return true;
}

bool CPresetList::LoadBytes(const std::string& name, std::vector<uint8_t>& out) const
{
    CRegKey key(KeyPath().c_str(), CRegKeyBase::modeOpen);
    if (!key.IsOpen())
        return false;
    uint32_t type = 0, size = 0;
    // Called without a buffer to learn the type and size first. Text means the value holds a file
    // path, other types hold the preset itself.
    if (RegQueryValue(key, name, &type, nullptr, &size) != REG_OK)
        return false;
    if (type == REG_SZ) {
        const std::string path = key.GetStringEx(name.c_str(), "");
        // The path comes from the settings file: read only files of this family's folder.
        if (path.empty() || !IsInsideFolder(path))
            return false;
        std::error_code ec;
        // The size is checked before reading so that an oversized file is never loaded. The
        // comparison after the read rejects a file whose length changed in between.
        const auto bytes = fs::file_size(path, ec);
        if (ec || bytes == 0 || bytes > static_cast<uintmax_t>(kMaxFileBytes))
            return false;
        return ReadWholeFile(path, out) && out.size() == bytes;
    }
    if (size == 0)
        return false;
    out.resize(size);
    return key.GetBinary(name.c_str(), out.data(), size) == size;
}

bool CPresetList::ApplySelected()
{
    if (!m_pPage || !m_pCombo)
        return false;
    const int index = m_pCombo->currentIndex();
    if (index < 0)
        return false;
    std::vector<uint8_t> bytes;
    if (!LoadBytes(m_pCombo->itemText(index).toStdString(), bytes))
        return false;
    CMemFile stream(std::move(bytes));
    // The sink and the record are reached only after a successful load, so a failed one leaves the
    // remembered preset as it was.
    if (m_pPage->Load(stream) != S_OK)
        return false;
    if (m_pSink)
        m_pSink->OnNewPreset();
    if (Record())
        Record()->preset = index;
    return true;
}

bool CPresetList::SaveCurrent()
{
    if (!m_pPage || !m_pCombo)
        return false;
    const std::string name = m_pCombo->currentText().left(256).toStdString();
    if (name.empty())
        return false;
    // Built from the shortened name, not the combo's text, so that the search and the new row
    // match the name of the stored value.
    const QString qname = ToQ(name);
    if (m_pCombo->findText(qname, Qt::MatchExactly) >= 0 &&
        MessageBoxText(m_pCombo->window(), LoadUiString(kStrOverwritePreset), QString(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return false;
    CRegKey key(KeyPath().c_str(), CRegKeyBase::modeCreate);
    if (!key.IsOpen())
        return false;
    CMemFile stream;
    if (m_pPage->Save(stream, true) != S_OK || stream.GetLength() < 1)
        return false;
    const std::vector<uint8_t>& bytes = stream.Data();
    bool ok;
    if (bytes.size() <= kMaxRegistryBytes) {
        ok = key.SetBinary(name.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size())) == REG_OK;
    } else {
        std::error_code ec;
        fs::create_directories(FolderPath(), ec);
        const std::string path = FilePathFor(name);
        // The file is written before the value that points to it; if writing fails, the value is
        // not touched.
        ok = !ec && WriteWholeFileSafely(path, bytes.data(), bytes.size()) && key.SetString(name.c_str(), path.c_str()) == REG_OK;
    }
    if (!ok)
        return false;
    int index = m_pCombo->findText(qname, Qt::MatchExactly);
    if (index < 0) {
        // The row for a new name is found by sorting a copy of the list: "Bass" added to "Alpha"
        // and "Delta" lands at index 1. The combo itself gets a single insertion.
        QStringList names;
        for (int i = 0; i < m_pCombo->count(); ++i)
            names.push_back(m_pCombo->itemText(i));
        names.push_back(qname);
        names.sort(Qt::CaseInsensitive);
        index = static_cast<int>(names.indexOf(qname));
        m_pCombo->insertItem(index, qname);
    }
    m_pCombo->setCurrentIndex(index);
    if (Record())
        Record()->preset = index;
    return true;
}

bool CPresetList::DeleteSelected()
{
    if (!m_pPage || !m_pCombo)
        return false;
    const QString qname = m_pCombo->currentText();
    // Searched by the text, so a name typed by hand can be deleted without being chosen in the
    // list.
    const int index = m_pCombo->findText(qname, Qt::MatchExactly);
    if (index < 0)
        return false;
    const std::string name = qname.toStdString();
    m_pCombo->removeItem(index);
    m_pCombo->setCurrentIndex(-1);
    m_pCombo->setEditText(QString());
    CRegKey key(KeyPath().c_str(), CRegKeyBase::modeCreate);
    if (!key.IsOpen())
        return false;
    uint32_t type = 0, size = 0;
    if (RegQueryValue(key, name, &type, nullptr, &size) == REG_OK) {
        if (type == REG_SZ) {
            // The path is known only from the value, so the file has to be removed before the
            // value is deleted.
            const std::string path = key.GetStringEx(name.c_str(), "");
            // Never a file outside the family's folder, whatever the settings file says.
            if (!path.empty() && IsInsideFolder(path))
                std::remove(path.c_str());
        }
        key.DeleteValue(name.c_str());
    }
    // Later rows have moved up by one, so the remembered number could now mean another preset.
    ForgetSelection();
    return true;
}
