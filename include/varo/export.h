// Export control for the shared library.
//
// VARO_API marks the classes and free functions that the shared library
// exports; everything else is hidden. The static library and its users define
// VARO_STATIC, which turns the macro into nothing.
#ifndef VARO_EXPORT_H
#define VARO_EXPORT_H

#if defined(VARO_STATIC)
#define VARO_API
#elif defined(_WIN32) || defined(__CYGWIN__)
#if defined(VARO_BUILDING)
#define VARO_API __declspec(dllexport)
#else
#define VARO_API __declspec(dllimport)
#endif
#else
/// Marks what the shared library exports: `__declspec(dllexport)` while the
/// DLL is built and `dllimport` for its users on Windows, default visibility
/// elsewhere, nothing for the static library (`VARO_STATIC`).
#define VARO_API __attribute__((visibility("default")))
#endif

#endif  // VARO_EXPORT_H
