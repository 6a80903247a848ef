#pragma once
// The callee-cleans convention every export and callback of the two libraries uses on the 32-bit
// Windows target; a native build of the pure parts has only one convention.
#if defined(_WIN32) && defined(__i386__)
#define VIEW_STDCALL __attribute__((stdcall))
#else
#define VIEW_STDCALL
#endif
