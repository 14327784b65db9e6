// A function of a library opened with dlopen, typed by the caller.
#pragma once

#include <dlfcn.h>

// False (and pfn null) when the library lacks the name.
template <typename Fn>
bool ResolveSymbol(void* hLibrary, const char* pszName, Fn& pfn)
{
    pfn = reinterpret_cast<Fn>(dlsym(hLibrary, pszName));
    return pfn != nullptr;
}
