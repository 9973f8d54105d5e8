// One root of the settings store in memory: keys, typed values, and their text-file form.
// Names compare without regard to ASCII case and keep the case they were created with.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Value types, with the numbers the stored files use.
enum ERegType : uint32_t { REG_NONE = 0, REG_SZ = 1, REG_BINARY = 3, REG_DWORD = 4 };

class CRegTree {
public:
    struct Value {
        std::string name;
        uint32_t type = REG_NONE;
        std::vector<uint8_t> data;
    };

    // Handles keep nodes alive through shared ownership, so a key deleted while open is only
    // marked deleted and every later operation on it fails cleanly.
    struct Node {
        std::string name;
        std::string keyClass;
        std::vector<Value> values;                   // in order of creation
        std::vector<std::shared_ptr<Node>> subkeys;  // sorted by name without regard to case
        Node* parent = nullptr;
        bool deleted = false;

        Value* FindValue(std::string_view valueName);
        std::shared_ptr<Node> FindSubkey(std::string_view keyName) const;
        // The existing subkey of that name or a new one.
        std::shared_ptr<Node> AddSubkey(std::string_view keyName, std::string_view cls, bool* created);
        bool RemoveSubkey(std::string_view keyName);
        bool RemoveValue(std::string_view valueName);
        void MarkDeleted();
    };

    CRegTree();

    Node& Root() { return *m_root; }
    std::shared_ptr<Node> RootPtr() const { return m_root; }

    // Replaces the tree by what the text holds. Lines that cannot be read are skipped (and the
    // values under an unreadable key line with them); *damaged tells whether any were.
    void Parse(std::string_view text, bool* damaged = nullptr);
    std::string Format() const;

    // The whole tree is forgotten: open handles see their keys as deleted.
    void Clear();

    static bool NamesEqual(std::string_view a, std::string_view b);
    static int CompareNames(std::string_view a, std::string_view b);

    static constexpr const char* kSignature = "HEARTHDESK-SETTINGS 1";

private:
    std::shared_ptr<Node> m_root;
};
