/*
 * Copies the source name bound to input 0 or 1 into the caller's buffer with its terminator, and
 * refuses buffers too small for it.
 */
#include "VeltaApi.h"
#include "core/InputBindings.h"

#include <cstring>

extern "C" int Velta_Get_Input_Binding(int nInput, char* pszSource, int nSize)
{
    if (nInput != 0 && nInput != 1)
        return VELTA_ERROR_BAD_PARAM;
    if (!pszSource)
        return VELTA_ERROR_INVALID_ADDRESS;
    const std::string binding = velta::InputBinding(nInput);
    if (nSize <= 0 || binding.size() + 1 > static_cast<size_t>(nSize))
        return VELTA_ERROR_INVALID_BUFFER;
    std::memcpy(pszSource, binding.c_str(), binding.size() + 1);
    return VELTA_SUCCESS;
}
