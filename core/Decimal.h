#pragma once
#include <cstdint>
#include <string>

// Leading spaces, then decimal digits while they last; no sign; 0 when no digit follows.
// The value is 32-bit signed and wraps on overflow, as the fixed-width arithmetic it models did.
int32_t ParseDecimal(const std::string& Text);
