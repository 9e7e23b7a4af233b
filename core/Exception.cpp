/*
 * Builds a std::string from a printf format and its arguments.
 */
#include "core/Exception.h"

#include <cstdarg>
#include <cstdio>

std::string Format(const char* Fmt, ...) {
    va_list Args;
    va_start(Args, Fmt);
    va_list Copy;
    // Measuring consumes a va_list, so a copy is measured and the original formats.
    va_copy(Copy, Args);
    const int Len = std::vsnprintf(nullptr, 0, Fmt, Copy);
    va_end(Copy);
    std::string Result(Len > 0 ? static_cast<size_t>(Len) : 0, '\0');
    if (Len > 0) std::vsnprintf(Result.data(), Result.size() + 1, Fmt, Args);
    va_end(Args);
    return Result;
}
