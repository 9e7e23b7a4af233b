#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

enum TSeekOrigin : uint8_t { soBeginning = 0, soCurrent = 1, soEnd = 2 };

// A byte stream. Streams handed to a component stay the caller's.
class TStream {
public:
    virtual ~TStream() = default;
    // Both return the count actually moved; a short count is not an error.
    virtual int64_t Read(void* Buffer, int64_t Count) = 0;
    virtual int64_t Write(const void* Buffer, int64_t Count) = 0;
    // Returns the new position.
    virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;
    // A hint that about Count more bytes are coming, so that a stream may make room for them at
    // once; a stream is free to ignore it, and must not trust it (it may come from a peer).
    virtual void Expect(int64_t /*Count*/) {}

    int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(int64_t Pos) { Seek(Pos, soBeginning); }
    int64_t Size();
    // Writes all of Count bytes or raises.
    void WriteBuffer(const void* Buffer, int64_t Count);
    // Reads every byte from the current position to the end.
    std::string ReadAll();
};

enum TFileMode : uint8_t { fmCreate, fmOpenRead, fmOpenReadWrite, fmCreateNew };

// A file on disk: fmCreate creates or truncates it, fmOpenRead opens an existing one. fmCreateNew
// makes a new file readable by its owner only, and fails when anything stands at the name, a
// symbolic link included: the link is never followed.
class TFileStream : public TStream {
public:
    // Raises "Cannot create file %s" or "Cannot open file %s" with the name as given.
    TFileStream(const std::string& FileName, TFileMode Mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    int64_t Read(void* Buffer, int64_t Count) override;
    int64_t Write(const void* Buffer, int64_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    const std::string& FileName() const { return FFileName; }

private:
    std::string FFileName;
    std::FILE* FFile = nullptr;
};

class TMemoryStream : public TStream {
public:
    int64_t Read(void* Buffer, int64_t Count) override;
    int64_t Write(const void* Buffer, int64_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    // Reserves up to MaxExpected bytes: room taken for a length a peer announced costs address
    // space only until written, and the cap keeps a false announcement from costing more.
    void Expect(int64_t Count) override;
    static constexpr int64_t MaxExpected = 64 << 20;

    const std::string& Data() const { return FData; }
    void Clear();

private:
    void PrepareRoom(size_t End);

    std::string FData;
    int64_t FPosition = 0;
    uintptr_t FReadyBase = 0;  // where FData's room was when FReadyEnd was set
    size_t FReadyEnd = 0;      // the room up to which the system has made the pages
};

// An ordered list of lines without their line ends.
class TStringList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    const std::string& Get(int Index) const { return FItems.at(static_cast<size_t>(Index)); }
    const std::string& operator[](int Index) const { return Get(Index); }
    void Put(int Index, const std::string& S) { FItems.at(static_cast<size_t>(Index)) = S; }
    int Add(const std::string& S);
    void Insert(int Index, const std::string& S);
    void Delete(int Index);
    void Clear() { FItems.clear(); }
    const std::vector<std::string>& Items() const { return FItems; }
    // The lines themselves, for changing many in place without copying them.
    std::vector<std::string>& Items() { return FItems; }

    // Replaces the content with the lines of the rest of Stream (see SplitLines).
    void LoadFromStream(TStream& Stream);
    void SetText(const std::string& Text);

private:
    std::vector<std::string> FItems;
};

// Calls Line(std::string_view) for each line of Text: lines end at CR LF, CR or LF; a last line
// without an ending counts. A byte 0 is a character like any other.
template <class F>
void ForEachLineOf(std::string_view Text, F Line) {
    const size_t End = Text.size();
    for (size_t Start = 0; Start < End;) {
        size_t I = Start;
        while (I < End && Text[I] != '\r' && Text[I] != '\n') ++I;
        Line(Text.substr(Start, I - Start));
        if (I < End) I += (Text[I] == '\r' && I + 1 < End && Text[I + 1] == '\n') ? 2 : 1;
        Start = I;
    }
}

// The same lines, up to the first byte 0, which ends the text as it ends a string list's text.
template <class F>
void ForEachTextLine(std::string_view Text, F Line) {
    ForEachLineOf(Text.substr(0, Text.find('\0')), Line);
}

// The lines of Text as ForEachTextLine finds them.
std::vector<std::string> SplitLines(const std::string& Text);
