// The panel's buffer of generated formula code. On x86-64 (HD_PANEL_JIT) each formula and
// expression becomes a function int32_t(const int32_t* valueBlock) that gives exactly the
// interpreter's result. The code is written into memory that is never executable and copied,
// once complete, into a fresh mapping that is switched to read+execute before its first call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CExprCode;

class CExprCompiler {
public:
    CExprCompiler() = default;
    ~CExprCompiler();
    CExprCompiler(const CExprCompiler&) = delete;
    CExprCompiler& operator=(const CExprCompiler&) = delete;

    // Whether this build has the generator.
    static bool IsAvailable();
    // Tests: the next switches to executable memory fail, as when the system refuses them.
    static void SimulateMappingFailure(bool fail);

    // Empties the buffer and disables the compiled code; the executable mapping goes too.
    void Reset();
    bool IsEnabled() const { return m_enabled; }
    // Turns the compiled code off until the next compile-all (the value block moved).
    void Disable() { m_enabled = false; }

    // Appends the code's function; answers its entry (a byte offset) or -1 when the code gets
    // none (no generator, or a code the interpreter would fail).
    int Generate(const CExprCode& code);
    // Makes what was generated executable and enables it; false (and disabled) when the
    // memory cannot be had or switched.
    bool Finish();

    int GetOffset() const { return int(m_staging.size()); }
    // Calls the entry with the value block. Only while enabled.
    int32_t Call(const int32_t* block, int entry) const;

    // For checks: the executable code and the [start, end) of every entry generated.
    const uint8_t* GetExecutableCode() const { return m_exec; }
    size_t GetExecutableSize() const { return m_execSize; }
    const std::vector<std::pair<int, int>>& GetEntrySpans() const { return m_spans; }

private:
    void FreeExecutable();

    std::vector<uint8_t> m_staging;  // the code being generated; never executable
    std::vector<std::pair<int, int>> m_spans;
    uint8_t* m_exec = nullptr;       // the read+execute mapping
    size_t m_execSize = 0;           // bytes mapped
    bool m_enabled = false;
};
