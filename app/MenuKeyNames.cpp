/*
 * Translates keys between Qt's form and SAccelKey, and uses that to give menu actions their texts
 * and shortcuts. A menu text is cut at its separator; the part behind it goes through
 * ParseAccelKeys, and the key bindings then decide which of those keys are still named and which
 * stay shortcuts. ApplyMenuKeyNames puts both results on one action. Both conversions and
 * AccelKeyName read kNamedKeys, so an entry changed there affects all three.
 */
#include "app/MenuKeyNames.h"

#include "QRVUtil/ResModule.h"
#include "resources/CommandTable.h"

#include <QAction>

namespace {

// A string that cannot be loaded comes back empty, so callers build their text without it.
QString MenuResText(int id)
{
    char buffer[64];
    return GetResourceModule()->LoadString(id, buffer, sizeof buffer) ? QString::fromUtf8(buffer) : QString();
}

// Virtual keys of the arrows and paging keys, named by the string table.
struct SNamedKey {
    int qtKey;
    uint16_t vk;
    int stringId;
};
const SNamedKey kNamedKeys[] = {
    {Qt::Key_PageUp, 0x21, 16462}, {Qt::Key_PageDown, 0x22, 16463}, {Qt::Key_End, 0x23, 16457},
    {Qt::Key_Home, 0x24, 16456},   {Qt::Key_Left, 0x25, 16458},     {Qt::Key_Up, 0x26, 16460},
    {Qt::Key_Right, 0x27, 16459},  {Qt::Key_Down, 0x28, 16461},
};

// Gives the index of the separator itself, so callers take left(cut) and mid(cut + 1).
// "&New\tCtrl+N" gives 4; a text without key names gives -1.
int KeyTextStart(const QString& text)
{
    // A tab or backspace at the very start is part of the text, not its key names.
    for (int i = 1; i < text.size(); ++i)
        if (text[i] == '\t' || text[i] == '\b')
            return i;
    return -1;
}

} // namespace

SAccelKey AccelKeyFromQt(QKeyCombination combo)
{
    SAccelKey key;
    const Qt::KeyboardModifiers mods = combo.keyboardModifiers();
    if (mods & Qt::ControlModifier)
        key.flags |= FCONTROL;
    if (mods & Qt::AltModifier)
        key.flags |= FALT;
    if (mods & Qt::ShiftModifier)
        key.flags |= FSHIFT;
    const int k = combo.key();
    // F5 lies four places after F1 in Qt's codes and in the virtual keys alike, so it becomes
    // VK_F1 + 4.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) {
        key.flags |= FVIRTKEY;
        key.key = uint16_t(VK_F1 + (k - Qt::Key_F1));
    } else if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) {
        // Letters and digits are virtual keys of the same code.
        key.flags |= FVIRTKEY;
        key.key = uint16_t(k);
    } else {
        for (const SNamedKey& n : kNamedKeys)
            if (n.qtKey == k) {
                key.flags |= FVIRTKEY;
                key.key = n.vk;
                return key;
            }
        // Any other key keeps Qt's code, above the virtual keys' range.
        key.flags |= FVIRTKEY;
        key.key = uint16_t(k & 0xFFFF);
        // Qt numbers these keys from 0x01000000. Delete, 0x01000007, is stored as 0x107, and
        // AccelKeySequence turns 0x100 to 0x1FF back the same way.
        if (k > 0xFFFF)
            key.key = uint16_t(0x100 + (k & 0xFF)); // Qt's special keys (Delete, Insert, ...)
    }
    return key;
}

// The reverse of AccelKeyFromQt for the keys that function can represent; the ranges tested here
// must stay in step with the codes it hands out.
QKeySequence AccelKeySequence(SAccelKey key)
{
    Qt::KeyboardModifiers mods;
    if (key.flags & FCONTROL)
        mods |= Qt::ControlModifier;
    if (key.flags & FALT)
        mods |= Qt::AltModifier;
    if (key.flags & FSHIFT)
        mods |= Qt::ShiftModifier;
    int qtKey = 0;
    if (key.key >= VK_F1 && key.key <= VK_F1 + 23 && (key.flags & FVIRTKEY))
        qtKey = Qt::Key_F1 + (key.key - VK_F1);
    else if (key.key >= 0x100 && key.key < 0x200)
        qtKey = 0x01000000 | (key.key & 0xFF);
    else {
        qtKey = key.key;
        // The code counts as an arrow or paging key only with FVIRTKEY set: 0x25 is then Left,
        // while without the flag it is the character "%".
        for (const SNamedKey& n : kNamedKeys)
            if (n.vk == key.key && (key.flags & FVIRTKEY))
                qtKey = n.qtKey;
    }
    return QKeySequence(QKeyCombination(mods, Qt::Key(qtKey)));
}

std::vector<SAccelKey> ParseAccelKeys(const QString& keyText)
{
    std::vector<SAccelKey> keys;
    for (const QString& part : keyText.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
        const QKeySequence seq(part.trimmed());
        // A part must be exactly one key stroke. Empty sequences, chords of several strokes and
        // keys Qt cannot name are left out, and the other parts are still used.
        if (seq.count() == 1 && seq[0].key() != Qt::Key_unknown)
            keys.push_back(AccelKeyFromQt(seq[0]));
    }
    return keys;
}

QString AccelKeyName(SAccelKey key)
{
    QString name;
    if (key.flags & FCONTROL)
        name += MenuResText(16453) + "+";
    if (key.flags & FALT)
        name += MenuResText(16455) + "+";
    if (key.flags & FSHIFT)
        name += MenuResText(16454) + "+";
    // Without FVIRTKEY the code is a character and is appended as it stands.
    if (!(key.flags & FVIRTKEY))
        return name + QChar(key.key);
    for (const SNamedKey& n : kNamedKeys)
        if (n.vk == key.key)
            return name + MenuResText(n.stringId);
    // The modifiers are already in name, so they are dropped here; otherwise Qt would write them a
    // second time.
    SAccelKey plain = key;
    plain.flags = FVIRTKEY;
    return name + AccelKeySequence(plain).toString(QKeySequence::PortableText).left(64);
}

QString MenuTextWithKeys(const QString& menuText, int id, const CKeyBindings* bindings)
{
    // For "&Play\tF5, F6" with Ctrl+P bound to this command and F5 bound to another, the result is
    // "&Play\tCtrl+P, F6". When no name remains, the text is returned without a tab.
    const int cut = KeyTextStart(menuText);
    QString text = cut < 0 ? menuText : menuText.left(cut);
    QStringList names;
    SAccelKey bound;
    if (bindings && bindings->KeyForCommand(id, &bound))
        names << AccelKeyName(bound);
    // An accelerator whose key a binding takes over is not shown.
    if (cut >= 0)
        for (SAccelKey key : ParseAccelKeys(menuText.mid(cut + 1)))
            if (!bindings || !bindings->CommandForKey(key))
                names << AccelKeyName(key);
    if (!names.isEmpty())
        text += '\t' + names.join(QStringLiteral(", "));
    return text;
}

std::vector<SAccelKey> FreeAccelKeys(const QString& menuText, const CKeyBindings* bindings)
{
    std::vector<SAccelKey> keys;
    const int cut = KeyTextStart(menuText);
    if (cut < 0)
        return keys;
    for (SAccelKey key : ParseAccelKeys(menuText.mid(cut + 1))) {
        // A key stays a shortcut when there are no bindings, when it has no slot (a negative
        // index) or when its slot is empty. A slot holding anything else takes the key away from
        // the menu.
        const int slot = CKeyBindings::SlotOfKey(key);
        if (!bindings || slot < 0 || bindings->GetSlot(slot) == kBindingEmpty)
            keys.push_back(key);
    }
    return keys;
}

void ApplyMenuKeyNames(QAction* action, int id, const CKeyBindings* bindings)
{
    const SCommandInfo* info = FindCommandInfo(id);
    // A command missing from the table shows its number as its text.
    ApplyMenuKeyNames(action, id, info ? QString::fromUtf8(info->menuText) : QString::number(id), bindings);
}

void ApplyMenuKeyNames(QAction* action, int id, const QString& menuText, const CKeyBindings* bindings)
{
    action->setText(MenuTextWithKeys(menuText, id, bindings));
    QList<QKeySequence> shortcuts;
    for (SAccelKey key : FreeAccelKeys(menuText, bindings))
        shortcuts << AccelKeySequence(key);
    // This replaces the action's whole list, so a key that has since been bound loses its shortcut
    // here. The function has to run again after the bindings change.
    action->setShortcuts(shortcuts);
    action->setShortcutContext(Qt::ApplicationShortcut);
}
