// CMarker: a named point of a song, at a tick or locked to an SMPTE frame count.
#pragma once

#include <cstdint>

class CMarker {
public:
    CMarker() = default;
    CMarker(int32_t time, bool locked, const char* name);
    CMarker(const CMarker& other);
    CMarker(CMarker&& other) noexcept;
    CMarker& operator=(const CMarker& other);
    CMarker& operator=(CMarker&& other) noexcept;
    ~CMarker();

    // Ticks, or the absolute SMPTE frame count when locked.
    int32_t GetTime() const { return m_time; }
    void SetTime(int32_t time) { m_time = time; }
    bool IsLocked() const { return m_locked; }
    void SetLocked(bool locked) { m_locked = locked; }
    const char* GetName() const { return m_name ? m_name : ""; }
    // False when out of memory (the name is then empty).
    bool SetName(const char* name);

    // Same locked flag, stored time and name.
    bool operator==(const CMarker& other) const;

private:
    int32_t m_time = 0;
    bool m_locked = false;
    char* m_name = nullptr;
};
