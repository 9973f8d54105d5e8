// Clang's thread-safety annotations: which lock guards a member, which lock a function needs or
// must not hold. clang checks them at compile time (-Wthread-safety, an error in clang builds);
// other compilers see nothing.
#pragma once

#if defined(__clang__)
#define HD_TS_ATTR(x) __attribute__((x))
#else
#define HD_TS_ATTR(x)
#endif

// A type whose objects are locks.
#define CAPABILITY(x) HD_TS_ATTR(capability(x))
// A type that takes a lock in its constructor and lets it go in its destructor.
#define SCOPED_CAPABILITY HD_TS_ATTR(scoped_lockable)
// Read or written only while the lock is held.
#define GUARDED_BY(x) HD_TS_ATTR(guarded_by(x))
// What the pointer points to is read or written only while the lock is held.
#define PT_GUARDED_BY(x) HD_TS_ATTR(pt_guarded_by(x))
// Lock order: this lock is taken before (after) the lock(s) named, never the other way round.
// clang checks the order only under -Wthread-safety-beta; elsewhere it is the written rule.
#define ACQUIRED_BEFORE(...) HD_TS_ATTR(acquired_before(__VA_ARGS__))
#define ACQUIRED_AFTER(...) HD_TS_ATTR(acquired_after(__VA_ARGS__))
// The caller holds the lock(s).
#define REQUIRES(...) HD_TS_ATTR(requires_capability(__VA_ARGS__))
// The caller must not hold the lock(s): the function takes them itself.
#define EXCLUDES(...) HD_TS_ATTR(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) HD_TS_ATTR(acquire_capability(__VA_ARGS__))
#define RELEASE(...) HD_TS_ATTR(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) HD_TS_ATTR(try_acquire_capability(__VA_ARGS__))
// The function returns the lock named (a getter for a private lock).
#define RETURN_CAPABILITY(x) HD_TS_ATTR(lock_returned(x))
// Tells the analysis the lock is held here (checked by no one at run time).
#define ASSERT_CAPABILITY(x) HD_TS_ATTR(assert_capability(x))
// The function's locking is beyond the analysis; say why where it is used.
#define NO_THREAD_SAFETY_ANALYSIS HD_TS_ATTR(no_thread_safety_analysis)
