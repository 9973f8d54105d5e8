// What a lower library asks of a higher one goes through an interface the higher one installs at
// start-up: the lower library names only the interface, and tests install their own. Until one is
// installed, Get() answers a default (a do-nothing object, or a plain store), so tools and tests
// that need none run without one; IsInstalled() tells the start-up check that the real one is in.
//
//   class IFoo : public CInstalled<IFoo> { ... };            // the interface is its own default
//   class IBar : public CInstalled<IBar, CPlainBar> { ... }; // a default class declared beside it
//   class IBaz : public CInstalled<IBaz, void> { ... };      // no default: use GetInstalled()
//
// The installed pointer is atomic, since the engine's threads read some of these interfaces.
#pragma once

#include <atomic>
#include <type_traits>

template <class I, class Default = I>
class CInstalled {
public:
    // The installed one, or the default when none is.
    static I& Get()
    {
        if (I* installed = s_installed.load(std::memory_order_acquire))
            return *installed;
        return GetDefault();
    }
    // The installed one, or null.
    static I* GetInstalled() { return s_installed.load(std::memory_order_acquire); }
    static bool IsInstalled() { return GetInstalled() != nullptr; }
    // Null returns to the default. The caller keeps the object alive while it is installed.
    static void Install(I* implementation) { s_installed.store(implementation, std::memory_order_release); }

    static std::add_lvalue_reference_t<Default> GetDefault()
    {
        static Default fallback;
        return fallback;
    }

private:
    inline static std::atomic<I*> s_installed{nullptr};
};
