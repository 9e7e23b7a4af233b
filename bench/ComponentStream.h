#pragma once
// The component's side of the socket benchmark: a stream received through read notifications.
#include <cstdint>

// Connects to the sender on Port and receives until it closes, with one Receive into an
// 8192-byte buffer per call of the handler, as the HTTP client does; the bytes received.
int64_t ReceiveThroughComponent(uint16_t Port);
