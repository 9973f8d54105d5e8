// Pointer-sized container slots and the conversions of the typed containers into and out of them.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

// Every element of a container is one slot. Integer keys are sign-extended so that sets and
// dictionaries order them as signed 32-bit values; wider types are kept bit for bit.
using Slot = intptr_t;

template <class T>
inline constexpr bool kFitsSlot = sizeof(T) <= sizeof(Slot) && std::is_trivially_copyable_v<T>;

template <class T>
Slot ToSlot(T v)
{
    static_assert(kFitsSlot<T>, "container elements must be at most pointer-sized");
    if constexpr (std::is_pointer_v<T>) {
        return reinterpret_cast<Slot>(v);
    } else if constexpr (std::is_enum_v<T>) {
        return ToSlot(static_cast<std::underlying_type_t<T>>(v));
    } else if constexpr (std::is_integral_v<T>) {
        if constexpr (sizeof(T) == 4)
            return static_cast<Slot>(static_cast<int32_t>(v));
        else
            return static_cast<Slot>(v);
    } else if constexpr (sizeof(T) == 4) {
        return static_cast<Slot>(std::bit_cast<int32_t>(v));
    } else if constexpr (sizeof(T) == sizeof(Slot)) {
        return std::bit_cast<Slot>(v);
    } else {
        static_assert(sizeof(T) == 4 || sizeof(T) == sizeof(Slot), "unsupported element type");
        return 0;
    }
}

template <class T>
T FromSlot(Slot s)
{
    static_assert(kFitsSlot<T>, "container elements must be at most pointer-sized");
    if constexpr (std::is_pointer_v<T>) {
        return reinterpret_cast<T>(s);
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<T>(FromSlot<std::underlying_type_t<T>>(s));
    } else if constexpr (std::is_integral_v<T>) {
        return static_cast<T>(s);
    } else if constexpr (sizeof(T) == 4) {
        return std::bit_cast<T>(static_cast<int32_t>(s));
    } else {
        return std::bit_cast<T>(s);
    }
}

// A writable view of one slot as a T: the typed containers hand it out where a reference to
// the element is wanted, since a T& into a wider slot would alias it.
template <class T>
class CSlotRef {
public:
    explicit CSlotRef(Slot& slot) : m_slot(&slot) {}

    operator T() const { return FromSlot<T>(*m_slot); }
    CSlotRef& operator=(T v)
    {
        *m_slot = ToSlot(v);
        return *this;
    }
    CSlotRef& operator=(const CSlotRef& other)
    {
        *m_slot = *other.m_slot;
        return *this;
    }
    CSlotRef(const CSlotRef&) = default;

    T operator->() const
        requires std::is_pointer_v<T>
    {
        return FromSlot<T>(*m_slot);
    }

    Slot& Raw() const { return *m_slot; }

private:
    Slot* m_slot;
};

// A pointer to one slot as a T; null when there is no such element.
template <class T>
class CSlotPtr {
public:
    CSlotPtr() = default;
    explicit CSlotPtr(Slot* slot) : m_slot(slot) {}

    CSlotRef<T> operator*() const { return CSlotRef<T>(*m_slot); }
    explicit operator bool() const { return m_slot != nullptr; }
    Slot* Raw() const { return m_slot; }

private:
    Slot* m_slot = nullptr;
};
