#pragma once
// An offline copy as bytes: a header of fixed lines (the URL and what the server said of the
// body), then the body. The checksum in the header's last line covers every byte before that line
// and the whole body, so that a copy whose URL, dates, validators or size were altered is as
// damaged as one whose body was.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/documents/OfflineCopies.h"

// A header longer than this is no copy of ours; a copy whose header would be longer is not kept.
constexpr size_t MaxCopyHeaderBytes = 64 * 1024;

// The copy's bytes; nothing when it cannot be written as one (its URL is too long or not one
// line). A field that cannot stand on one line is kept empty.
std::optional<std::string> SerializeCopy(const TOfflineCopy& Copy);

// What a copy's header says, once it has read as one of ours for Url.
struct TCopyHeader {
    TOfflineCopy Fields;    // everything but the body
    size_t Length = 0;      // the header's bytes, up to and with the empty line
    uint64_t BodySize = 0;  // as the header states it
    uint32_t Checksum = 0;
};

// The header at the start of Data, if Data holds a whole header of a copy of Url. Data may go on
// into the body.
std::optional<TCopyHeader> ParseCopyHeader(std::string_view Data, const std::string& Url);
// Whether Body is the copy that Header's bytes (HeaderBytes, the header's Length of them) and
// checksum describe.
bool CopyChecksumMatches(const TCopyHeader& Header, std::string_view HeaderBytes,
                         std::string_view Body);
