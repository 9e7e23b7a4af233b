#pragma once
#include <functional>

// Turns the message loop until Done() holds or TimeoutMs passes; returns Done().
// Sleeps in the event loop between turns, so a test that waits costs no CPU.
bool PumpUntil(const std::function<bool()>& Done, unsigned TimeoutMs = 5000);

// Turns the message loop for about Ms milliseconds.
void PumpFor(unsigned Ms);
