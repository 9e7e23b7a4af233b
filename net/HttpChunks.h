#pragma once
// TChunkDecoder: the body of a "Transfer-Encoding: chunked" response taken apart as it arrives,
// with every size it reads checked before it is trusted.
#include <cstdint>
#include <functional>
#include <string>

class TChunkDecoder {
public:
    // A chunk-size line or a trailer longer than these is no server's: the response fails.
    static constexpr int32_t MaxSizeLineBytes = 4096;
    static constexpr int32_t MaxTrailerBytes = 64 * 1024;

    enum class TResult : uint8_t { More, Done, Fault };
    // Takes a piece of the body's data; false stops the decoding (the request has ended).
    using TTake = std::function<bool(const char* Data, int32_t Len)>;

    void Reset();
    // Decodes what arrived. Used tells how many bytes of Data were read: after Done the rest
    // belongs to no body.
    TResult Feed(const char* Data, int32_t Len, const TTake& Take, int32_t& Used);
    const std::string& Fault() const { return FFault; }

private:
    enum class TStep : uint8_t {
        Size,
        SizeBlanks,  // blanks after the size's digits
        Extension,
        SizeLf,
        Data,
        DataCr,
        DataLf,
        Trailer,
        Done,
    };
    TResult FeedByte(char C);
    TResult AfterSize(char C);
    TResult EndSizeLine();
    TResult Fail(const std::string& Why);

    TStep FStep = TStep::Size;
    int64_t FSize = 0;
    int32_t FDigits = 0;
    int32_t FLineBytes = 0;
    int32_t FTrailerBytes = 0;
    int32_t FTrailerLineLen = 0;
    std::string FFault;
};
