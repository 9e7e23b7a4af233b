#include "core/Decimal.h"

int32_t ParseDecimal(const std::string& Text) {
    size_t I = 0;
    while (I < Text.size() && Text[I] == ' ') ++I;
    // Unsigned arithmetic wraps by definition; the final conversion is modular since C++20.
    uint32_t Value = 0;
    for (; I < Text.size() && Text[I] >= '0' && Text[I] <= '9'; ++I)
        Value = Value * 10u + static_cast<uint32_t>(Text[I] - '0');
    return static_cast<int32_t>(Value);
}
