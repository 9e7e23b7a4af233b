#pragma once
// Text routines of the HTTP client: URL splitting, the local document name, the date and Base64
// forms of the request header, the checks of a port and a host. Byte strings throughout; nothing
// is decoded, and splitting validates nothing (the client checks the parts it is about to use).
#include <string>

// The six parts of a URL, each empty when the URL does not give it. The port stays text; the path
// keeps its leading "/" and the query; an IPv6 host keeps its brackets ("[::1]"), as the Host line
// and a proxy's CONNECT write it.
struct TUrlParts {
    std::string Proto, User, Pass, Host, Port, Path;
};

void ParseURL(const std::string& URL, std::string& Proto, std::string& User, std::string& Pass,
              std::string& Host, std::string& Port, std::string& Path);
TUrlParts ParseURL(const std::string& URL);

// The local file name for a URL path: its last segment without the query, "document.htm" for an
// empty path or "/".
std::string DocNameFromPath(const std::string& Path);

// A date-time (days since 30 December 1899, time of day as the fraction) as "Sun, 06 Nov 1994
// 08:49:37"; no time-zone conversion.
std::string FormatHttpDate(double DateTime);

std::string Base64Encode(const std::string& S);

// 1-based position of the last Sub in S; 0 when there is none.
int LastPos(const std::string& Sub, const std::string& S);

// Replaces the extension of Name (the text after its last dot) with Ext, or appends "." + Ext.
void ReplaceExt(std::string& Name, const std::string& Ext);

// The extension of a file name, dot included: the text from its last "." when no "\" or ":"
// follows that dot; empty otherwise.
std::string ExtractFileExt(const std::string& Name);

// The scheme a reference starts with ("http", "ftp", "javascript"), or empty for a relative
// reference. "host:8080/x", where the colon is followed by a port, names no scheme.
std::string UrlScheme(const std::string& Reference);

// Resolves a relative reference (no scheme, no authority, not starting with "/") against the path
// of the URL it was received for, as RFC 3986 section 5.2 does: merged with the base's folder and
// its dot segments removed; the fragment is dropped, since it never goes on the wire.
std::string ResolveRelativePath(const std::string& BasePath, const std::string& Reference);

// RFC 3986 section 5.2.4: "a/./b/../c" becomes "a/c"; never climbs above the root.
std::string RemoveDotSegments(const std::string& Path);

// True for a port as a URL may name it: decimal digits only, of a value from 1 to 65535. Anything
// else the socket would wrap ("74267" is 8731) or look up as a service name.
bool IsPortNumber(const std::string& Port);

// True when a host name may stand in a request's lines as it is: no space, no control byte (CR,
// LF and NUL above all), no DEL. A host is never encoded, only refused.
bool IsPlainHostName(const std::string& Host);

// Text from the network or a URL as an error message may quote it: at most Max bytes, every byte
// outside printable ASCII shown as "?", so that no message carries a line end or a control.
std::string Printable(const std::string& Text, size_t Max = 40);

// A request target as it may stand in a request line: spaces, control bytes, bytes of 0x80 and
// above, '"', '<' and '>' percent-encoded; every other byte, '%' included, left as it is.
std::string EncodeRequestTarget(const std::string& Target);
