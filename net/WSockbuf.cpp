/*
 * A fixed-capacity byte chunk. Write appends at FWritePos until the block is full, Peek and Remove
 * consume from FReadPos, and SetCapacity swaps in a new block that keeps the written prefix, so
 * both positions stay valid across a resize.
 */
#include "net/WSockbuf.h"

#include <algorithm>
#include <cstring>

TBuffer::TBuffer(int32_t Size) {
    SetCapacity(Size);
}

void TBuffer::SetCapacity(int32_t Size) {
    if (Size <= 0) Size = DefaultSize;
    if (Size == FCapacity) return;
    auto Block = std::make_unique<char[]>(static_cast<size_t>(Size));
    // Bytes already read are copied too, so the positions keep pointing at the same data. When
    // nothing is unread, both positions are already 0.
    if (FWritePos > FReadPos)
        std::memcpy(Block.get(), FStorage.get(), static_cast<size_t>(FWritePos));
    FStorage = std::move(Block);
    FCapacity = Size;
}

int32_t TBuffer::Write(const void* Data, int32_t Len) {
    const int32_t Count = std::min(Len, FCapacity - FWritePos);
    if (Count <= 0) return 0;
    std::memcpy(FStorage.get() + FWritePos, Data, static_cast<size_t>(Count));
    FWritePos += Count;
    return Count;
}

const char* TBuffer::Peek(int32_t& Len) const {
    Len = FWritePos - FReadPos;
    return Len > 0 ? FStorage.get() + FReadPos : nullptr;
}

int32_t TBuffer::Remove(int32_t Len) {
    const int32_t Count = std::min(Len, FWritePos - FReadPos);
    if (Count <= 0) return 0;
    FReadPos += Count;
    if (FReadPos == FWritePos) FReadPos = FWritePos = 0;
    return Count;
}
