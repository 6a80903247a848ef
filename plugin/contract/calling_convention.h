#pragma once
// The two calling conventions of the host and driver boundary. On the 32-bit Windows target
// they differ in who removes the arguments; a native build of the pure core has only one.
#if defined(_WIN32) && defined(__i386__)
#define TRELL_STDCALL __attribute__((stdcall))
#define TRELL_CDECL __attribute__((cdecl))
#else
#define TRELL_STDCALL
#define TRELL_CDECL
#endif
