/*
 * Decodes a chunked body byte by byte as a state machine kept in the members, so a chunk or a size
 * line may be split across any number of Feed calls. Feed passes data runs to Take in slices
 * bounded by the chunk's remaining size. Every other byte goes to FeedByte, which walks the size
 * line, the line end after the data and the trailer. Reset starts a new body.
 */
#include "net/HttpChunks.h"

#include <algorithm>
#include <cstdint>

#include "core/Text.h"

void TChunkDecoder::Reset() {
    *this = TChunkDecoder();
}

TChunkDecoder::TResult TChunkDecoder::Feed(const char* Data, int32_t Len, const TTake& Take,
                                           int32_t& Used) {
    Used = 0;
    while (Used < Len) {
        if (FStep == TStep::Done) return TResult::Done;
        if (FStep == TStep::Data) {
            // The minimum is taken in 64 bits, so a huge FSize cannot be cut down to 32 bits
            // before it is compared with the bytes left.
            const auto N = static_cast<int32_t>(std::min<int64_t>(FSize, Len - Used));
            FSize -= N;
            Used += N;
            // The step moves on before Take runs, so if Take stops the decoding the state already
            // points at the line end after the data.
            if (FSize == 0) FStep = TStep::DataCr;
            if (!Take(Data + Used - N, N)) return TResult::More;
            continue;
        }
        const TResult R = FeedByte(Data[Used++]);
        if (R == TResult::Fault) return R;
    }
    return FStep == TStep::Done ? TResult::Done : TResult::More;
}

// The lines around the data: "hex-size[;extensions]" CRLF, the CRLF after each chunk's data, and
// the trailer fields after the last chunk up to an empty line. A bare LF ends a line as well.
TChunkDecoder::TResult TChunkDecoder::FeedByte(char C) {
    if (FStep == TStep::Size || FStep == TStep::SizeBlanks || FStep == TStep::Extension) {
        if (++FLineBytes > MaxSizeLineBytes) return Fail("chunk size line too long");
    }
    switch (FStep) {
        case TStep::Size: {
            const int Digit = HexDigitValue(C);
            if (Digit >= 0) {
                // The check runs before the multiply so that FSize * 16 + Digit cannot pass
                // INT64_MAX; 7FFFFFFFFFFFFFFF is the largest size accepted.
                if (FSize > (INT64_MAX - Digit) / 16) return Fail("chunk size too large");
                FSize = FSize * 16 + Digit;
                ++FDigits;
                return TResult::More;
            }
            // A size line with no digits, such as a bare CRLF or ";ext", is rejected here.
            if (FDigits == 0) return Fail("invalid chunk size");
            return AfterSize(C);
        }
        case TStep::SizeBlanks:
            return AfterSize(C);
        case TStep::Extension:
            return C == '\n' ? EndSizeLine() : TResult::More;
        case TStep::SizeLf:
            return C == '\n' ? EndSizeLine() : Fail("invalid chunk size");
        case TStep::DataCr:
            if (C == '\r') FStep = TStep::DataLf;
            else if (C == '\n') FStep = TStep::Size;
            else return Fail("chunk data longer than its size");
            return TResult::More;
        case TStep::DataLf:
            if (C != '\n') return Fail("chunk data longer than its size");
            FStep = TStep::Size;
            return TResult::More;
        case TStep::Trailer:
            if (++FTrailerBytes > MaxTrailerBytes) return Fail("chunked trailer too long");
            if (C == '\n') {
                // A CR does not count toward the line's length, so both "\r\n" and "\n" count as
                // the empty line that ends the trailer.
                if (FTrailerLineLen == 0) FStep = TStep::Done;
                FTrailerLineLen = 0;
            } else if (C != '\r') {
                ++FTrailerLineLen;
            }
            return TResult::More;
        case TStep::Data:
        case TStep::Done:
            break;
    }
    return TResult::More;
}

// After the size's digits: blanks, then an extension (ignored) or the line's end. Anything else
// ("5 99") would leave the size in doubt.
TChunkDecoder::TResult TChunkDecoder::AfterSize(char C) {
    if (C == ' ' || C == '\t') FStep = TStep::SizeBlanks;
    else if (C == ';') FStep = TStep::Extension;
    else if (C == '\r') FStep = TStep::SizeLf;
    else if (C == '\n') return EndSizeLine();
    else return Fail("invalid chunk size");
    return TResult::More;
}

TChunkDecoder::TResult TChunkDecoder::EndSizeLine() {
    // A size of zero marks the last chunk, after which only trailer lines follow.
    FStep = FSize == 0 ? TStep::Trailer : TStep::Data;
    FDigits = 0;
    FLineBytes = 0;
    return TResult::More;
}

TChunkDecoder::TResult TChunkDecoder::Fail(const std::string& Why) {
    FFault = Why;
    return TResult::Fault;
}
