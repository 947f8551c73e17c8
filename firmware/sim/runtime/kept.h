// What survives a reboot.
//
// Every boot puts each global under firmware/ back to the value that it had when the library was loaded, except
// those marked here:
//
//     QLN_KEPT int boots = 0;
//
// A kept variable may own heap memory (a std::string, an open file): its destructor runs when the library is unloaded,
// and a LifecycleHook (hooks.h) releases what must not outlast a boot. Mark the definition, at namespace scope.
#pragma once

#define QLN_KEPT __attribute__((section(".data.kept")))

// The same for large blocks that start as zeros, which then take no room in the library's file.
#define QLN_KEPT_ZEROED __attribute__((section(".bss.kept")))
