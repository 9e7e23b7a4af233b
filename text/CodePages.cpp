/*
 * Decodes the bytes of a document's code pages into UTF-16 characters. Each TCodePage fills a
 * 256-entry table when it is built: bytes below 0x80 map to themselves, and the upper half comes
 * from iconv one byte at a time, or from the KSymbol table for the Symbol font's pseudo page.
 * Double-byte pages also mark their lead bytes and keep their iconv handle, which Pair uses to
 * convert lead and trail pairs on demand into a 65536-entry cache guarded by a mutex.
 * TCodePage::Of builds at most one decoder per page, keeps it in a static map, and sends pages
 * iconv has no name for to 1252. The free functions map a font's character set to a page and pick
 * the bullet character for symbol fonts.
 */
#include "text/CodePages.h"

#include <iconv.h>

#include <cerrno>

#include <map>
#include <string>

namespace {

// Adobe's Symbol encoding from 0x20; 0 where it has no character.
constexpr char16_t KSymbol[224] = {
    // 0x20
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B,
    0x002C, 0x2212, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    // 0x40
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A,
    0x039B, 0x039C, 0x039D, 0x039F, 0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9,
    0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F,
    // 0x60
    0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA,
    0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9,
    0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0,
    // 0x80
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0xA0
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194,
    0x2190, 0x2191, 0x2192, 0x2193, 0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022,
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5,
    // 0xC0
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284,
    0x2282, 0x2286, 0x2208, 0x2209, 0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5,
    0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,
    // 0xE0
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3,
    0x23A7, 0x23A8, 0x23A9, 0x23AA, 0, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F,
    0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0};

// iconv's name of a code page; empty for one it has no converter of.
std::string IconvName(int CodePage) {
    // Windows numbers map to iconv names: most take the "CP" prefix, and 28591 to 28599 become
    // ISO-8859-1 to -9, so 28595 gives 28595 − 28590 = 5 and "ISO-8859-5". A page that is not
    // listed gives an empty name, which both callers treat as 1252.
    switch (CodePage) {
        case 437:
        case 850:
        case 852:
        case 855:
        case 857:
        case 860:
        case 861:
        case 862:
        case 863:
        case 864:
        case 865:
        case 866:
        case 869:
        case 874:
        case 932:
        case 936:
        case 949:
        case 950:
        case 1250:
        case 1251:
        case 1252:
        case 1253:
        case 1254:
        case 1255:
        case 1256:
        case 1257:
        case 1258:
        case 1361:
            return "CP" + std::to_string(CodePage);
        case 10000:
            return "MACINTOSH";
        case 10007:
            return "MAC-CYRILLIC";
        case 20866:
            return "KOI8-R";
        case 21866:
            return "KOI8-U";
        case 28591:
        case 28592:
        case 28593:
        case 28594:
        case 28595:
        case 28596:
        case 28597:
        case 28598:
        case 28599:
            return "ISO-8859-" + std::to_string(CodePage - 28590);
        default:
            return {};
    }
}

// Only these pages mark lead bytes and keep their converter open for Pair.
bool IsDoubleByte(int CodePage) {
    return CodePage == 932 || CodePage == 936 || CodePage == 949 || CodePage == 950 ||
           CodePage == 1361;
}

// Converts Bytes with Cd; the one UTF-16 unit they make, 0 when they are incomplete, or the
// replacement character when they make none or more than one.
char16_t Convert(iconv_t Cd, const char* Bytes, size_t Count, bool& Incomplete) {
    // The one handle converts byte after byte, so its shift state is reset first; otherwise what
    // one call left behind could change the result of the next.
    iconv(Cd, nullptr, nullptr, nullptr, nullptr);
    // Four units leave room for a sequence that yields more than one unit, which is still
    // converted and then answered with U+FFFD below; output longer than eight bytes makes iconv
    // fail, which also gives U+FFFD.
    char16_t Out[4] = {};
    // iconv takes a non-const input pointer but only reads through it.
    char* In = const_cast<char*>(Bytes);
    size_t InLeft = Count;
    char* OutP = reinterpret_cast<char*>(Out);
    size_t OutLeft = sizeof Out;
    Incomplete = false;
    size_t R = iconv(Cd, &In, &InLeft, &OutP, &OutLeft);
    if (R == static_cast<size_t>(-1)) {
        // EINVAL means the input ended inside a multibyte sequence, which is how a lone lead byte
        // shows up; any other failure is an unmapped byte and leaves Incomplete false.
        Incomplete = errno == EINVAL;
        return u'\uFFFD';
    }
    // A converter that keeps a character back to combine it with the next one gives it now.
    iconv(Cd, nullptr, nullptr, &OutP, &OutLeft);
    // The count comes from the bytes written: 2 bytes make one unit, and that unit is returned.
    const size_t Units = (sizeof Out - OutLeft) / sizeof(char16_t);
    return Units == 1 ? Out[0] : u'\uFFFD';
}

}  // namespace

// Bytes below 0x80 map to themselves on every page. On the Symbol font's page the bytes from 0x20
// up are then overwritten from its table, and the table's zeros become U+FFFD; that page never
// opens iconv and leaves every lead flag false.
TCodePage::TCodePage(int CodePage) : FNumber(CodePage) {
    for (int B = 0; B < 0x80; ++B) FSingle[B] = static_cast<char16_t>(B);
    if (CodePage == KSymbolFontCodePage) {
        for (int B = 0x20; B < 0x100; ++B) {
            FSingle[B] = KSymbol[B - 0x20] ? KSymbol[B - 0x20] : u'\uFFFD';
        }
        return;
    }
    // The symbol pseudo page borrows 1252's converter. A page with no name also falls back to
    // CP1252, and so does a page whose converter cannot be opened.
    std::string Name = IconvName(CodePage == KSymbolCodePage ? 1252 : CodePage);
    if (Name.empty()) Name = "CP1252";
    iconv_t Cd = iconv_open("UTF-16LE", Name.c_str());
    if (Cd == reinterpret_cast<iconv_t>(-1)) Cd = iconv_open("UTF-16LE", "CP1252");
    for (int B = 0x80; B < 0x100; ++B) {
        const char Byte = static_cast<char>(B);
        bool Incomplete = false;
        FSingle[B] = Convert(Cd, &Byte, 1, Incomplete);
        // A byte that iconv finds incomplete on its own is a lead byte, but only double-byte pages
        // record it, so FLead stays false on every other page.
        FLead[B] = Incomplete && IsDoubleByte(CodePage);
    }
    // 0xB7 is the one byte where the symbol pseudo page differs from 1252.
    if (CodePage == KSymbolCodePage) FSingle[0xB7] = u'\u2022';
    // A single-byte page is held entirely in FSingle, so its converter is closed here. A
    // double-byte page keeps its converter for Pair, and the destructor closes it.
    if (IsDoubleByte(CodePage)) {
        FIconv = Cd;
    } else {
        iconv_close(Cd);
    }
}

TCodePage::~TCodePage() {
    if (FIconv) iconv_close(static_cast<iconv_t>(FIconv));
}

// The cache of all 65536 pairs is created on the first call and filled one pair at a time, indexed
// as Lead × 256 + Trail, so bytes 0x81 and 0x40 land at 0x8140; an entry of 0 means the pair is
// not converted yet. The lock is needed because this const method changes both the cache and the
// iconv state of a decoder that Of hands to every caller.
char16_t TCodePage::Pair(uint8_t Lead, uint8_t Trail) const {
    if (!FIconv) return u'\uFFFD';
    std::lock_guard<std::mutex> Lock(FMutex);
    if (!FPairs) {
        FPairs = std::make_unique<std::array<char16_t, 65536>>();
        FPairs->fill(0);
    }
    char16_t& C = (*FPairs)[static_cast<size_t>(Lead) << 8 | Trail];
    if (C == 0) {
        const char Bytes[2] = {static_cast<char>(Lead), static_cast<char>(Trail)};
        bool Incomplete = false;
        C = Convert(static_cast<iconv_t>(FIconv), Bytes, 2, Incomplete);
    }
    return C;
}

// Sending unknown pages to 1252 before the lookup limits the map to named pages plus the two
// pseudo pages. The decoder is built while the lock is held, and entries are never removed, so the
// returned reference stays valid for the life of the program.
const TCodePage& TCodePage::Of(int CodePage) {
    static std::mutex Mutex;
    static std::map<int, std::unique_ptr<TCodePage>> Pages;
    // Pages iconv does not know share the one of 1252, so a document cannot make many.
    if (CodePage != KSymbolCodePage && CodePage != KSymbolFontCodePage &&
        IconvName(CodePage).empty()) {
        CodePage = 1252;
    }
    std::lock_guard<std::mutex> Lock(Mutex);
    auto& P = Pages[CodePage];
    if (!P) P = std::make_unique<TCodePage>(CodePage);
    return *P;
}

// This reads only the single-byte table, so a lead byte of a double-byte page yields U+FFFD.
char16_t DecodeCodePageByte(int CodePage, uint8_t Byte) {
    return TCodePage::Of(CodePage).Single(Byte);
}

// This reads the Symbol table directly, without building a decoder; bytes below 0x20 and the
// table's zero entries give U+FFFD, and byte 0x41, for example, reads KSymbol[0x21].
char16_t SymbolFontChar(uint8_t Byte) {
    return Byte >= 0x20 && KSymbol[Byte - 0x20] ? KSymbol[Byte - 0x20] : u'\uFFFD';
}

// Charsets 0 and 1 keep the document's page, 2 gives the symbol pseudo page, and any charset not
// listed gives 1252; 128, for example, gives the double-byte page 932.
int CodePageOfCharset(int Charset, int DocumentCodePage) {
    switch (Charset) {
        case 0:
        case 1:
            return DocumentCodePage;
        case 2:
            return KSymbolCodePage;
        case 77:
            return 10000;
        case 128:
            return 932;
        case 129:
            return 949;
        case 130:
            return 1361;
        case 134:
            return 936;
        case 136:
            return 950;
        case 161:
            return 1253;
        case 162:
            return 1254;
        case 163:
            return 1258;
        case 177:
            return 1255;
        case 178:
            return 1256;
        case 186:
            return 1257;
        case 204:
            return 1251;
        case 222:
            return 874;
        case 238:
            return 1250;
        case 254:
            return 437;
        case 255:
            return 850;
        default:
            return 1252;
    }
}

// Only the exact name "Symbol" uses its table, while any name that starts with "Wingdings" gets
// the seven bytes listed. Other fonts, and Wingdings bytes not listed, decode as 1252, except
// 0xB7, which gives U+2022.
char16_t SymbolBullet(const std::string& FontName, uint8_t Byte) {
    if (FontName == "Symbol") return SymbolFontChar(Byte);
    if (FontName.starts_with("Wingdings")) {
        switch (Byte) {
            case 0x6C:
                return u'\u25CF';
            case 0x6E:
                return u'\u25A0';
            case 0x71:
                return u'\u2751';
            case 0x76:
                return u'\u2756';
            case 0xA7:
                return u'\u25AA';
            case 0xD8:
                return u'\u27A2';
            case 0xFC:
                return u'\u2713';
            default:
                break;
        }
    }
    return Byte == 0xB7 ? u'\u2022' : DecodeCodePageByte(1252, Byte);
}
