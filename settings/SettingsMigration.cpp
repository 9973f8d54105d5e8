// Settings migration from older versions.
#include "settings/SettingsMigration.h"

#include "settings/RegKey.h"

#include <string>

namespace {
// Newest first: the search stops at the first version and product pair whose key opens, so this
// order decides which settings win.
const char* const kOlderVersions[] = {"7.0", "6.0", "5.0"};
// The maker's earlier product names whose settings we take over.
const char* const kOlderProducts[] = {"Tunemill Hearthdesk Demo", "Tunemill Hearthdesk",
                                      "Tunemill Hearthdesk Studio", "Tunemill Sequencer"};

// Window, toolbar and tip state of an older version does not fit this one.
void DropStaleKeys(CRegKeyBase& product)
{
    static const char* const stale[] = {"Open Views", "Control Bar", "Window Placements",
                                        "TipOfTheDay", "ToolBars0.92-Summary"};
    for (const char* name : stale)
        product.DeleteSubKeyTree(name);
    for (int bar = 0; bar <= 15; ++bar)
        product.DeleteSubKeyTree(("ToolBars0.92-Bar" + std::to_string(bar)).c_str());
}
} // namespace

bool CopyOlderVersionSettings()
{
    // Versions form the outer loop, so a "7.0" key under any product name is taken before a "6.0"
    // key under the first one.
    for (const char* version : kOlderVersions) {
        for (const char* product : kOlderProducts) {
            std::string path = std::string(kMakerKey) + "\\" + product + "\\" + version;
            CRegKey older(CRegKey::AbsolutePath{}, path.c_str());
            if (!older.IsOpen())
                continue;
            // Created only after an older key was found, so a search without a hit leaves no empty
            // product key behind.
            CRegKey current(nullptr, CRegKeyBase::modeCreate);
            if (!current.IsOpen())
                return true;
            CopyKeyTree(older, current);
            // Must follow the copy, because it removes the stale keys from the product key; the
            // older key is not handed to it.
            DropStaleKeys(current);
            RenameSettingsKey("Recent Files List", "Recent File List");
            return true;
        }
    }
    return false;
}

void RenameSettingsKey(const char* oldName, const char* newName)
{
    if (!oldName || !*oldName || !newName || !*newName)
        return;
    CRegKey product(nullptr, CRegKeyBase::modeOpen);
    if (!product.IsOpen())
        return;
    CRegKeyBase existing(newName, CRegKeyBase::modeOpen, product);
    if (existing.IsOpen())
        return;
    CRegKeyBase from(oldName, CRegKeyBase::modeOpen, product);
    if (!from.IsOpen())
        return;
    {
        CRegKeyBase to(newName, CRegKeyBase::modeCreate, product);
        // The old key is deleted below only when the copy reported REG_OK; a failed copy returns
        // here and leaves it in place.
        if (!to.IsOpen() || CopyKeyTree(from, to) != REG_OK)
            return;
    }
    product.DeleteSubKeyTree(oldName);
}
