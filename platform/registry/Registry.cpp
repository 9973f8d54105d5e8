// The settings store's handles, locking, loading and atomic saving.
#include "platform/registry/Registry.h"

#include "platform/sys/AppPaths.h"
#include "platform/sys/File.h"

#include <cstdio>
#include <cstring>
#include <mutex>

// Hands out handles onto three in-memory trees and writes a changed tree back to its text file. An
// operation on a key takes the store's mutex and passes its handle to Resolve, which loads the
// root on first use and refuses deleted keys; the work is then done on the handle's node. A change
// marks both the root and the handle, and closing such a handle outside a batch, flushing, ending
// the outermost batch or unloading leads to Save. The mutex is not recursive: Load, Save, Resolve
// and MarkWritten expect it held, and no public function may call another while holding it.
struct SRegKey {
    int root = 0;
    std::shared_ptr<CRegTree::Node> node;
    bool predefined = false;
    bool wrote = false;  // this handle changed its root since it was opened
};

namespace {
constexpr int kRootCount = 3;

struct RootState {
    CRegTree tree;
    // Set once a load was tried, even when it found no file; RegUnloadAll clears it so that the
    // next use reads again.
    bool loaded = false;
    // The tree holds changes its file lacks; cleared only by a successful save or by loading and
    // unloading.
    bool dirty = false;
    bool damaged = false;
    bool saveFailReported = false;
    // What RegRootKey gives out. It lives inside the store, so it must never be passed to delete.
    SRegKey handle;
};

struct Store {
    std::mutex mutex;
    RootState roots[kRootCount];
    int batchDepth = 0;
};

Store& TheStore()
{
    // Never destroyed: handles may be closed from static destructors of other files.
    static Store* store = [] {
        auto* s = new Store;
        for (int i = 0; i < kRootCount; ++i) {
            // The inverse of RootIndex: slots 0, 1 and 2 get the codes -1, -2 and -3.
            s->roots[i].handle.root = -1 - i;
            s->roots[i].handle.predefined = true;
        }
        return s;
    }();
    return *store;
}

// Turns a root code into its slot, so -3 gives 2; codes outside -3 to -1, such as 0 or -4, give
// -1, which callers must check before indexing.
int RootIndex(int code) { return (code <= -1 && code >= -kRootCount) ? -1 - code : -1; }

const char* RootFileName(int index)
{
    static const char* const names[kRootCount] = {"settings-machine.reg", "settings-user.reg",
                                                  "settings-classes.reg"};
    return names[index];
}

void Load(RootState& r, int index)
{
    if (r.loaded)
        return;
    // Set before reading, so a missing file counts as loaded and is not looked for again at every
    // call.
    r.loaded = true;
    r.dirty = false;
    std::string path = GetProgramDataDir() + "/" + RootFileName(index);
    std::vector<uint8_t> bytes;
    r.damaged = false;
    // A failed read leaves an empty root rather than an error; its first save creates the file.
    if (!ReadWholeFile(path, bytes)) {
        r.tree.Clear();
        r.handle.node = r.tree.RootPtr();
        return;
    }
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    r.tree.Parse(text, &r.damaged);
    r.handle.node = r.tree.RootPtr();
    if (r.damaged) {
        // Keep the damaged original: the next save rewrites only what could be read.
        WriteWholeFileSafely(path + ".damaged", bytes.data(), bytes.size());
        std::fprintf(stderr, "hearthdesk: settings file %s is damaged; read what was sound, "
                             "the original is kept as %s.damaged\n", path.c_str(), path.c_str());
    }
}

// Writes the whole root, so changes made through other handles go with it. A clean root answers
// true without touching the disk; after a failed write dirty stays set, which is what makes the
// later retry happen.
bool Save(RootState& r, int index)
{
    if (!r.dirty)
        return true;
    std::string text = r.tree.Format();
    std::string path = GetProgramDataDir() + "/" + RootFileName(index);
    if (!WriteWholeFileSafely(path, text.data(), text.size())) {
        // The changes stay in memory and the next close tries again; say so once.
        if (!r.saveFailReported)
            std::fprintf(stderr, "hearthdesk: cannot save settings file %s; changes are kept "
                                 "in memory and saved again later\n", path.c_str());
        r.saveFailReported = true;
        return false;
    }
    r.dirty = false;
    r.saveFailReported = false;
    return true;
}

// Resolves a handle under the lock; null for a bad or deleted key.
RootState* Resolve(Store& s, HREGKEY key, long* status)
{
    if (!key) {
        *status = REG_ERR_INVALID_HANDLE;
        return nullptr;
    }
    int index = RootIndex(key->root);
    if (index < 0) {
        *status = REG_ERR_INVALID_HANDLE;
        return nullptr;
    }
    RootState& r = s.roots[index];
    // Loading comes before the deleted check: a handle from before RegUnloadAll causes the file to
    // be read again, but its own node still belongs to the forgotten tree and is answered as
    // deleted.
    Load(r, index);
    // A root handle follows the tree's current root node, so it stays usable after an unload while
    // ordinary handles do not.
    if (key->predefined)
        key->node = r.tree.RootPtr();
    if (!key->node || key->node->deleted) {
        *status = REG_ERR_KEY_DELETED;
        return nullptr;
    }
    *status = REG_OK;
    return &r;
}

// Cuts a path at each "\": "A\B" and "A\B\" both give A and B, an empty path gives no parts and
// succeeds, and "\A" or "A\\B" fails. After a failure parts may hold the components read so far.
bool SplitPath(const std::string& path, std::vector<std::string>& parts)
{
    parts.clear();
    size_t start = 0;
    // The comparison includes size() so that the empty piece behind a trailing "\" gets its turn:
    // "A\" has size 2, is cut at 0 and at 2, and then start becomes 3 and ends the loop.
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos)
            end = path.size();
        std::string comp = path.substr(start, end - start);
        if (comp.empty()) {
            // A trailing "\" is tolerated; an empty component inside the path is not.
            if (end != path.size())
                return false;
        } else {
            parts.push_back(std::move(comp));
        }
        start = end + 1;
    }
    return true;
}

// The caller owns the handle until RegCloseKey deletes it; the shared node outlives its removal
// from the tree for as long as the handle holds it.
HREGKEY NewHandle(int root, std::shared_ptr<CRegTree::Node> node)
{
    auto* h = new SRegKey;
    h->root = root;
    h->node = std::move(node);
    return h;
}

void MarkWritten(RootState& r, HREGKEY key)
{
    r.dirty = true;
    key->wrote = true;
}
} // namespace

// Needs no lock and loads nothing: it only takes the address of a handle that stays in place for
// the life of the process.
HREGKEY RegRootKey(int rootCode)
{
    int index = RootIndex(rootCode);
    return index < 0 ? nullptr : &TheStore().roots[index].handle;
}

long RegOpenKey(HREGKEY parent, const std::string& path, HREGKEY* out)
{
    if (!out)
        return REG_ERR_INVALID_PARAMETER;
    *out = nullptr;
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    long status;
    if (!Resolve(s, parent, &status))
        return status;
    std::vector<std::string> parts;
    // A malformed path is reported as not found here, while RegCreateKey and RegDeleteKey answer
    // REG_ERR_BADKEY for it.
    if (!SplitPath(path, parts))
        return REG_ERR_NOT_FOUND;
    std::shared_ptr<CRegTree::Node> node = parent->node;
    for (const std::string& p : parts) {
        node = node->FindSubkey(p);
        if (!node)
            return REG_ERR_NOT_FOUND;
    }
    *out = NewHandle(parent->root, std::move(node));
    return REG_OK;
}

long RegCreateKey(HREGKEY parent, const std::string& path, HREGKEY* out,
                  const std::string& keyClass, bool* created)
{
    if (!out)
        return REG_ERR_INVALID_PARAMETER;
    *out = nullptr;
    if (created)
        *created = false;
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    long status;
    RootState* r = Resolve(s, parent, &status);
    if (!r)
        return status;
    std::vector<std::string> parts;
    if (!SplitPath(path, parts))
        return REG_ERR_BADKEY;
    std::shared_ptr<CRegTree::Node> node = parent->node;
    bool any = false;
    // With only A present, "A\B\C" finds A and makes B and C, so any ends up true. With an empty
    // path the loop does nothing and the result is a second handle to parent's key.
    for (const std::string& p : parts) {
        bool made = false;
        node = node->AddSubkey(p, keyClass, &made);
        any = any || made;
    }
    *out = NewHandle(parent->root, std::move(node));
    // The mark goes on the new handle, not on parent, so it is closing *out that saves the new
    // keys.
    if (any)
        MarkWritten(*r, *out);
    if (created)
        *created = any;
    return REG_OK;
}

long RegCloseKey(HREGKEY key)
{
    if (!key)
        return REG_ERR_INVALID_HANDLE;
    if (key->predefined)
        return REG_OK;
    Store& s = TheStore();
    {
        std::lock_guard lock(s.mutex);
        int index = RootIndex(key->root);
        // Only a handle that changed something triggers a save, and not inside a batch, where
        // RegEndBatch does it. A failed save does not show in the status; RegFlushKey is the call
        // that reports it.
        if (key->wrote && index >= 0 && s.roots[index].loaded && s.batchDepth == 0)
            Save(s.roots[index], index);
    }
    delete key;
    return REG_OK;
}

long RegSetValue(HREGKEY key, const std::string& name, uint32_t type, const void* data, uint32_t size)
{
    if (size && !data)
        return REG_ERR_INVALID_PARAMETER;
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    long status;
    RootState* r = Resolve(s, key, &status);
    if (!r)
        return status;
    // A node without a parent is the root itself, since deleted nodes were already refused by
    // Resolve.
    if (!key->node->parent)
        return REG_ERR_ACCESS_DENIED;  // roots hold keys only
    CRegTree::Value* v = key->node->FindValue(name);
    if (!v) {
        // An existing value is overwritten in place, keeping its position and the spelling of its
        // name; a new one goes to the end, which is the order RegEnumValue shows.
        key->node->values.push_back({name, type, {}});
        v = &key->node->values.back();
    }
    v->type = type;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    v->data.assign(p, p + size);
    MarkWritten(*r, key);
    return REG_OK;
}

long RegQueryValue(HREGKEY key, const std::string& name, uint32_t* type, void* data, uint32_t* size)
{
    if (data && !size)
        return REG_ERR_INVALID_PARAMETER;
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    long status;
    if (!Resolve(s, key, &status))
        return status;
    const CRegTree::Value* v = key->node->FindValue(name);
    if (!v)
        return REG_ERR_NOT_FOUND;
    if (type)
        *type = v->type;
    uint32_t stored = static_cast<uint32_t>(v->data.size());
    if (data) {
        // For a 10-byte value and *size of 4, *size becomes 10 and nothing is copied, but *type
        // has already been set.
        if (*size < stored) {
            *size = stored;
            return REG_ERR_MORE_DATA;
        }
        if (stored)
            std::memcpy(data, v->data.data(), stored);
    }
    if (size)
        *size = stored;
    return REG_OK;
}

long RegDeleteValue(HREGKEY key, const std::string& name)
{
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    long status;
    RootState* r = Resolve(s, key, &status);
    if (!r)
        return status;
    if (!key->node->RemoveValue(name))
        return REG_ERR_NOT_FOUND;
    MarkWritten(*r, key);
    return REG_OK;
}

// The index is a position in the live list, so deleting while counting upward can skip entries;
// the lock is held for one call only, not for a whole enumeration.
long RegEnumValue(HREGKEY key, uint32_t index, std::string* name)
{
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    long status;
    if (!Resolve(s, key, &status))
        return status;
    if (index >= key->node->values.size())
        return REG_ERR_NO_MORE_ITEMS;
    if (name)
        *name = key->node->values[index].name;
    return REG_OK;
}

long RegEnumKey(HREGKEY key, uint32_t index, std::string* name, std::string* keyClass)
{
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    long status;
    if (!Resolve(s, key, &status))
        return status;
    if (index >= key->node->subkeys.size())
        return REG_ERR_NO_MORE_ITEMS;
    const CRegTree::Node& sub = *key->node->subkeys[index];
    if (name)
        *name = sub.name;
    if (keyClass)
        *keyClass = sub.keyClass;
    return REG_OK;
}

long RegDeleteKey(HREGKEY parent, const std::string& name)
{
    if (name.empty())
        return REG_ERR_BADKEY;
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    long status;
    RootState* r = Resolve(s, parent, &status);
    if (!r)
        return status;
    std::vector<std::string> parts;
    if (!SplitPath(name, parts) || parts.empty())
        return REG_ERR_BADKEY;
    std::shared_ptr<CRegTree::Node> node = parent->node;
    // Walks every component but the last: for "A\B\C" it stops at B, from which C is then removed.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        node = node->FindSubkey(parts[i]);
        if (!node)
            return REG_ERR_NOT_FOUND;
    }
    std::shared_ptr<CRegTree::Node> victim = node->FindSubkey(parts.back());
    if (!victim)
        return REG_ERR_NOT_FOUND;
    if (!victim->subkeys.empty())
        return REG_ERR_ACCESS_DENIED;
    node->RemoveSubkey(parts.back());
    MarkWritten(*r, parent);
    // Closing a root handle never saves, so a deletion made through one is saved here; with an
    // ordinary parent it waits for that handle's close.
    if (parent->predefined && s.batchDepth == 0)
        Save(*r, RootIndex(parent->root));
    return REG_OK;
}

bool RegIsSameOrBelow(HREGKEY inner, HREGKEY outer)
{
    if (!inner || !outer || inner->root != outer->root)
        return false;
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    long status;
    if (!Resolve(s, inner, &status) || !Resolve(s, outer, &status))
        return false;
    // Climbs from inner towards the root and compares node addresses, so two handles opened
    // separately on one key count as the same.
    for (const CRegTree::Node* n = inner->node.get(); n; n = n->parent)
        if (n == outer->node.get())
            return true;
    return false;
}

// Saves even inside a batch, and a root without changes answers REG_OK.
long RegFlushKey(HREGKEY key)
{
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    long status;
    RootState* r = Resolve(s, key, &status);
    if (!r)
        return status;
    return Save(*r, RootIndex(key->root)) ? REG_OK : REG_ERR_CANTWRITE;
}

void RegBeginBatch()
{
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    ++s.batchDepth;
}

void RegEndBatch()
{
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    // Only the outermost end saves: depth 2 to 1 does nothing, 1 to 0 saves. An end without a
    // begin is ignored rather than taking the depth below 0.
    if (s.batchDepth > 0 && --s.batchDepth == 0)
        for (int i = 0; i < kRootCount; ++i)
            if (s.roots[i].loaded)
                Save(s.roots[i], i);
}

void RegUnloadAll()
{
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    for (int i = 0; i < kRootCount; ++i) {
        RootState& r = s.roots[i];
        if (!r.loaded)
            continue;
        // Must come before Clear, which empties the tree that Save formats.
        Save(r, i);
        r.tree.Clear();
        r.loaded = false;
        r.dirty = false;
        r.damaged = false;
        r.handle.node.reset();
    }
}

bool RegRootWasDamaged(int rootCode)
{
    int index = RootIndex(rootCode);
    if (index < 0)
        return false;
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    // Loads the root if needed, so the answer does not depend on an earlier access.
    Load(s.roots[index], index);
    return s.roots[index].damaged;
}

std::string RegRootFilePath(int rootCode)
{
    int index = RootIndex(rootCode);
    return index < 0 ? std::string() : GetProgramDataDir() + "/" + RootFileName(index);
}

namespace {
// Changes still held in memory at exit reach their files.
struct FlushAtExit {
    // Runs during static destruction, which works because TheStore's object is never destroyed.
    ~FlushAtExit() { RegUnloadAll(); }
} g_flushAtExit;
} // namespace
