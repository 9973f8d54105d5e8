// Marker values with an owned name.
#include "song/Marker.h"

#include <cstdlib>
#include <cstring>
#include <utility>

// Each marker owns its own heap copy of the name, or null for an empty one. m_name is null before
// the body runs, so SetName has nothing old to free.
CMarker::CMarker(int32_t time, bool locked, const char* name) : m_time(time), m_locked(locked)
{
    SetName(name);
}

CMarker::CMarker(const CMarker& other) : m_time(other.m_time), m_locked(other.m_locked)
{
    SetName(other.m_name);
}

CMarker::CMarker(CMarker&& other) noexcept : m_time(other.m_time), m_locked(other.m_locked), m_name(other.m_name)
{
    other.m_name = nullptr;
}

CMarker& CMarker::operator=(const CMarker& other)
{
    if (this != &other) {
        m_time = other.m_time;
        m_locked = other.m_locked;
        SetName(other.m_name);
    }
    return *this;
}

CMarker& CMarker::operator=(CMarker&& other) noexcept
{
    // After the swap the old name belongs to other, whose destructor frees it.
    if (this != &other) {
        m_time = other.m_time;
        m_locked = other.m_locked;
        std::swap(m_name, other.m_name);
    }
    return *this;
}

CMarker::~CMarker()
{
    std::free(m_name);
}

bool CMarker::SetName(const char* name)
{
    if (name == m_name)
        return true;
    // The copy is made before the old name is freed, so name may point into the current one.
    char* copy = nullptr;
    if (name && *name) {
        copy = strdup(name);
        if (!copy) {
            std::free(m_name);
            m_name = nullptr;
            return false;
        }
    }
    std::free(m_name);
    m_name = copy;
    return true;
}

bool CMarker::operator==(const CMarker& other) const
{
    // GetName turns a null name into "", so strcmp gets valid strings.
    return m_locked == other.m_locked && m_time == other.m_time && std::strcmp(GetName(), other.GetName()) == 0;
}
