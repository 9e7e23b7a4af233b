/*
 * Byte streams over a stdio file and over a growable string, and a list of text lines. Size,
 * WriteBuffer and ReadAll are built only on the virtual Read, Write and Seek, so they serve both
 * kinds of stream. The memory stream keeps its bytes in one string with its own position, which
 * may stand past the end. Expect reserves room ahead, and PrepareRoom has the system make the
 * pages before writes reach them.
 */
#include "core/Streams.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "core/Exception.h"

// Moves to the end to learn its offset and then back, so the position is the same afterwards.
int64_t TStream::Size() {
    const int64_t Pos = Seek(0, soCurrent);
    const int64_t End = Seek(0, soEnd);
    Seek(Pos, soBeginning);
    return End;
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
    if (Count > 0 && Write(Buffer, Count) != Count) throw Exception("Stream write error");
}

std::string TStream::ReadAll() {
    std::string Result;
    char Chunk[65536];
    // Reads in 64 KiB pieces until Read returns 0, so an error stops the loop as the end would.
    for (int64_t N; (N = Read(Chunk, sizeof Chunk)) > 0;)
        Result.append(Chunk, static_cast<size_t>(N));
    return Result;
}

TFileStream::TFileStream(const std::string& FileName, TFileMode Mode) : FFileName(FileName) {
    switch (Mode) {
        case fmCreate:
            FFile = std::fopen(FileName.c_str(), "w+b");
            if (!FFile) throw Exception(Format("Cannot create file %s", FileName.c_str()));
            break;
        case fmCreateNew: {
            const int Fd =
                ::open(FileName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            // When fdopen fails, no FILE owns the descriptor yet, so it is closed here before
            // raising.
            if (Fd >= 0 && !(FFile = ::fdopen(Fd, "w+b"))) ::close(Fd);
            if (!FFile) throw Exception(Format("Cannot create file %s", FileName.c_str()));
            break;
        }
        case fmOpenRead:
        case fmOpenReadWrite:
            FFile = std::fopen(FileName.c_str(), Mode == fmOpenRead ? "rb" : "r+b");
            if (!FFile) throw Exception(Format("Cannot open file %s", FileName.c_str()));
            break;
    }
    // Unbuffered, so that a failed write (a full disk) is reported by the write that failed
    // instead of being lost in a flush at close, where nobody can hear of it.
    std::setvbuf(FFile, nullptr, _IONBF, 0);
}

TFileStream::~TFileStream() {
    if (FFile) std::fclose(FFile);
}

int64_t TFileStream::Read(void* Buffer, int64_t Count) {
    if (Count <= 0) return 0;
    return static_cast<int64_t>(std::fread(Buffer, 1, static_cast<size_t>(Count), FFile));
}

int64_t TFileStream::Write(const void* Buffer, int64_t Count) {
    if (Count <= 0) return 0;
    return static_cast<int64_t>(std::fwrite(Buffer, 1, static_cast<size_t>(Count), FFile));
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    // Indexed by TSeekOrigin, whose values 0, 1 and 2 follow this order; the result is what ftell
    // reports after the move.
    static const int Whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    std::fseek(FFile, static_cast<long>(Offset), Whence[Origin]);
    return static_cast<int64_t>(std::ftell(FFile));
}

int64_t TMemoryStream::Read(void* Buffer, int64_t Count) {
    // Avail is negative when the position was set past the end: size 10, position 15 gives -5,
    // clamped to 0, so nothing is read.
    const int64_t Avail = static_cast<int64_t>(FData.size()) - FPosition;
    const int64_t N = std::clamp<int64_t>(Count, 0, std::max<int64_t>(Avail, 0));
    if (N > 0) std::memcpy(Buffer, FData.data() + FPosition, static_cast<size_t>(N));
    FPosition += N;
    return N;
}

int64_t TMemoryStream::Write(const void* Buffer, int64_t Count) {
    if (Count <= 0) return 0;
    const size_t Pos = static_cast<size_t>(FPosition);
    // Appending is the common case (a body arriving): resize would zero-fill every byte first.
    if (Pos == FData.size()) {
        // Pages are prepared only when the capacity already holds the write, so append will not
        // move the buffer away from them.
        if (Pos + static_cast<size_t>(Count) <= FData.capacity())
            PrepareRoom(Pos + static_cast<size_t>(Count));
        FData.append(static_cast<const char*>(Buffer), static_cast<size_t>(Count));
    } else {
        // A position past the end grows the string first: size 10, position 15, three bytes
        // resizes to 18 and leaves bytes 10 to 14 zero.
        const size_t End = Pos + static_cast<size_t>(Count);
        if (End > FData.size()) FData.resize(End);
        std::memcpy(FData.data() + Pos, Buffer, static_cast<size_t>(Count));
    }
    FPosition += Count;
    return Count;
}

void TMemoryStream::Expect(int64_t Count) {
    if (Count <= 0) return;
    // Counted from the position, not the size; position 0 and an announced 1 GiB reserve 64 MiB
    // only.
    const int64_t Wanted = FPosition + std::min(Count, MaxExpected);
    if (Wanted > static_cast<int64_t>(FData.capacity())) FData.reserve(static_cast<size_t>(Wanted));
}

// Fresh memory costs a page fault every 4 KiB as a body fills it, most of the cost of a download
// into memory; the system can make the pages ahead of the writes in one call per megabyte
// instead. Only ever ahead of what has arrived, so a length a peer announced costs nothing until
// its bytes come.
void TMemoryStream::PrepareRoom(size_t End) {
#ifdef MADV_POPULATE_WRITE
    constexpr size_t Ahead = 1u << 20, Page = 4096;
    const auto Base = reinterpret_cast<uintptr_t>(FData.data());
    // Rooms under 2 MiB are skipped; when the buffer has moved, the recorded ready end no longer
    // applies and restarts at 0.
    if (FData.capacity() < 2 * Ahead) return;
    if (Base != FReadyBase) FReadyBase = Base, FReadyEnd = 0;
    if (End <= FReadyEnd) return;
    // From rounds up past both ready and written bytes, To rounds down, so only whole pages are
    // touched: size 0, End 100 in 8 MiB of room prepares about 1 MiB.
    const uintptr_t From = (Base + std::max(FReadyEnd, FData.size()) + Page - 1) & ~(Page - 1);
    const uintptr_t To = (Base + std::min(FData.capacity(), End + Ahead)) & ~(Page - 1);
    FReadyEnd = std::min(FData.capacity(), End + Ahead);
    if (To > From) madvise(reinterpret_cast<void*>(From), To - From, MADV_POPULATE_WRITE);
#else
    (void)End;
#endif
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    const int64_t Base = Origin == soBeginning ? 0
                         : Origin == soCurrent ? FPosition
                                               : static_cast<int64_t>(FData.size());
    // Clamped at 0 below only; a position past the end is kept, and a later Write fills the gap.
    FPosition = std::max<int64_t>(0, Base + Offset);
    return FPosition;
}

void TMemoryStream::Clear() {
    FData.clear();
    FPosition = 0;
}

int TStringList::Add(const std::string& S) {
    FItems.push_back(S);
    return Count() - 1;
}

void TStringList::Insert(int Index, const std::string& S) {
    if (Index < 0 || Index > Count()) throw Exception("List index out of bounds");
    FItems.insert(FItems.begin() + Index, S);
}

void TStringList::Delete(int Index) {
    if (Index < 0 || Index >= Count()) throw Exception("List index out of bounds");
    FItems.erase(FItems.begin() + Index);
}

void TStringList::LoadFromStream(TStream& Stream) {
    SetText(Stream.ReadAll());
}

void TStringList::SetText(const std::string& Text) {
    FItems = SplitLines(Text);
}

std::vector<std::string> SplitLines(const std::string& Text) {
    std::vector<std::string> Lines;
    // A 0 byte ends the text, and a final line end adds no empty line: "a\r\nb\rc\n" gives a, b
    // and c.
    ForEachTextLine(Text, [&](std::string_view Line) { Lines.emplace_back(Line); });
    return Lines;
}
