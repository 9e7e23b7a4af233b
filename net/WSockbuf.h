#pragma once
#include <cstdint>
#include <memory>

#include "core/Component.h"

// One chunk of the socket's send queue: bytes are written at the end and taken from the front.
// When the last unread byte is taken both positions return to 0, so a drained chunk is reusable
// without reallocation.
class TBuffer : public TObject {
public:
    static constexpr int32_t DefaultSize = 1514;

    explicit TBuffer(int32_t Size);

    // A size of 0 or less means DefaultSize. Unread bytes are kept; shrinking below WritePos
    // is not supported.
    void SetCapacity(int32_t Size);
    // Returns how many bytes fitted: 0 when the chunk is full.
    int32_t Write(const void* Data, int32_t Len);
    // The first unread byte and the unread count; nullptr and 0 when nothing is unread.
    const char* Peek(int32_t& Len) const;
    // Takes up to Len unread bytes out; returns how many were taken.
    int32_t Remove(int32_t Len);

    int32_t Capacity() const { return FCapacity; }
    int32_t WritePos() const { return FWritePos; }
    int32_t ReadPos() const { return FReadPos; }

private:
    std::unique_ptr<char[]> FStorage;
    int32_t FCapacity = 0;
    int32_t FWritePos = 0;
    int32_t FReadPos = 0;
};
