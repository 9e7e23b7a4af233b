#include "codes/PageBlocks.h"

#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "codes/Blanks.h"
#include "codes/ParserInput.h"
#include "core/Exception.h"

namespace {

// The parser looks an end tag up through every element open, and a misplaced one finds none: a
// page of unclosed tags, then end tags of another name, would cost depth times end tags. Beyond
// this depth a new element first closes the innermost one (as a browser, past its own depth,
// makes it the innermost's sibling), so every look-up is bounded. Club pages are a few levels
// deep.
constexpr int KDeepest = 48;

// What an element does to the blocks. Anything not named here is inline (b, tt, font, a ...):
// its text is the text of the block around it.
enum class TRole : uint8_t { Inline, Row, Cell, TableEdge, Break, Boundary, Pre, Paragraph, Item, Term, Definition };

// libxml2 gives element names in lower case; a switch on the length and first letter finds the
// few candidates to compare, with no hashing per element.
TRole RoleOf(std::string_view N) {
    if (N.empty()) return TRole::Inline;
    switch (N.size()) {
        case 1:
            return N[0] == 'p' ? TRole::Paragraph : TRole::Inline;
        case 2:
            switch (N[0]) {
                case 't': return N[1] == 'r' ? TRole::Row : N[1] == 'd' || N[1] == 'h' ? TRole::Cell : TRole::Inline;
                case 'b': return N[1] == 'r' ? TRole::Break : TRole::Inline;
                case 'l': return N[1] == 'i' ? TRole::Item : TRole::Inline;
                case 'd': return N[1] == 't' ? TRole::Term : N[1] == 'd' ? TRole::Definition
                                 : N[1] == 'l' ? TRole::Boundary : TRole::Inline;
                case 'h': return (N[1] >= '1' && N[1] <= '6') || N[1] == 'r' ? TRole::Boundary : TRole::Inline;
                case 'u':
                case 'o': return N[1] == 'l' ? TRole::Boundary : TRole::Inline;
                default: return TRole::Inline;
            }
        case 3:
            if (N == "pre" || N == "xmp") return TRole::Pre;
            return N == "div" || N == "dir" || N == "nav" ? TRole::Boundary : TRole::Inline;
        case 4:
            return N == "body" || N == "html" || N == "head" || N == "form" || N == "menu" || N == "main"
                       ? TRole::Boundary
                       : TRole::Inline;
        case 5:
            if (N == "table" || N == "thead" || N == "tbody" || N == "tfoot") return TRole::TableEdge;
            return N == "title" || N == "aside" ? TRole::Boundary : TRole::Inline;
        case 6:
            return N == "center" || N == "header" || N == "footer" || N == "option" ? TRole::Boundary
                                                                                  : TRole::Inline;
        case 7:
            if (N == "listing") return TRole::Pre;
            if (N == "caption") return TRole::TableEdge;
            return N == "address" || N == "section" || N == "article" ? TRole::Boundary : TRole::Inline;
        case 8:
            return N == "fieldset" || N == "noscript" ? TRole::Boundary : TRole::Inline;
        case 10:
            return N == "blockquote" ? TRole::Boundary : TRole::Inline;
        default:
            return TRole::Inline;
    }
}

TBlockKind KindOf(TRole Role) {
    switch (Role) {
        case TRole::Pre: return TBlockKind::Pre;
        case TRole::Paragraph: return TBlockKind::Paragraph;
        case TRole::Item: return TBlockKind::Item;
        case TRole::Term: return TBlockKind::Term;
        case TRole::Definition: return TBlockKind::Definition;
        default: return TBlockKind::Text;
    }
}

// The blocks, built as the parser reports elements and text. Blocks do not nest: a block that
// opens inside another ends the text before it, and the outer block's kind goes on after it ends.
// Inside a table cell, blocks only break lines, so that a cell stays one cell. A block's lines
// are kept as spans of one text buffer (which may move as it grows) and made views only when
// the block is given out; every buffer is cleared, not freed, from one block to the next.
class TBlockBuilder {
public:
    explicit TBlockBuilder(TBlockReader& Reader) : FReader(Reader) {}

    void Start(std::string_view Name) {
        const TRole Role = RoleOf(Name);
        switch (Role) {
            case TRole::Inline: return;
            case TRole::Row: return StartBlock(TBlockKind::Row);
            case TRole::Cell: return StartCell();
            case TRole::TableEdge: return FinishBlock();
            case TRole::Break: return Break();
            case TRole::Boundary: return InRow() ? Break() : FinishBlock();
            default: break;
        }
        if (Role == TRole::Pre) ++FPreDepth;
        if (InRow()) return Break();
        FinishBlock();
        FKinds.push_back(KindOf(Role));
        FKind = FKinds.back();
    }

    void End(std::string_view Name) {
        const TRole Role = RoleOf(Name);
        switch (Role) {
            case TRole::Inline:
            case TRole::Break: return;
            case TRole::Row:
            case TRole::TableEdge: return FinishBlock();
            case TRole::Cell: return EndCell();
            case TRole::Boundary: return InRow() ? Break() : FinishBlock();
            default: break;
        }
        if (Role == TRole::Pre && FPreDepth > 0) --FPreDepth;
        if (InRow()) return Break();
        FinishBlock();
        if (FKinds.size() > 1) FKinds.pop_back();
        FKind = FKinds.back();
    }

    void Text(std::string_view Chars) {
        if (InRow() && !FInCell) return;  // blanks between cells
        size_t At = 0;
        while (At < Chars.size()) {
            if (Chars[At] == '\n' && FPreDepth > 0) {
                FinishLine();
                ++At;
            } else if (const size_t N = BlankLength(Chars, At)) {
                FBlank = !LineIsEmpty();
                At += N;
            } else {
                At = AppendWord(Chars, At);
            }
        }
    }

    void FinishBlock() {
        if (!LineIsEmpty()) FinishLine();
        if (FHasText) GiveBlock();
        FText.clear();
        FSpans.clear();
        FCellEnds.clear();
        FLineBegin = 0;
        FKind = FKinds.back();
        FHasText = false;
        FInCell = false;
    }

private:
    struct TSpan {
        size_t Begin, End;
    };

    bool InRow() const { return FKind == TBlockKind::Row; }
    bool LineIsEmpty() const { return FText.size() == FLineBegin; }

    // The bytes up to the next blank, after one space when a blank came before them. Words
    // that one space apart already are taken together, as they are kept: one copy, not one
    // a word.
    size_t AppendWord(std::string_view Chars, size_t At) {
        size_t End = WordEnd(Chars, At);
        while (End + 1 < Chars.size() && Chars[End] == ' ' && BlankLength(Chars, End + 1) == 0)
            End = WordEnd(Chars, End + 1);
        if (FBlank) FText += ' ';
        FText.append(Chars.substr(At, End - At));
        FBlank = false;
        FHasText = true;
        return End;
    }

    void StartBlock(TBlockKind Kind) {
        FinishBlock();
        FKind = Kind;
    }

    void StartCell() {
        if (!InRow()) {
            StartBlock(TBlockKind::Row);
        } else if (!LineIsEmpty()) {
            FinishLine();
        }
        FCellEnds.push_back(FSpans.size());
        FInCell = true;
    }

    void EndCell() {
        if (FInCell && !LineIsEmpty()) FinishLine();
        FInCell = false;
    }

    void Break() {
        if (!InRow() || FInCell) FinishLine();
    }

    // The line joins the last cell (the one cell of a block that is no row).
    void FinishLine() {
        if (FCellEnds.empty()) FCellEnds.push_back(0);
        FSpans.push_back({FLineBegin, FText.size()});
        ++FCellEnds.back();
        FLineBegin = FText.size();
        FBlank = false;
    }

    void GiveBlock() {
        FBlock.Kind = FKind;
        FBlock.Lines.clear();
        const std::string_view Text = FText;
        for (const TSpan& Span : FSpans) FBlock.Lines.push_back(Text.substr(Span.Begin, Span.End - Span.Begin));
        FBlock.CellEnds.assign(FCellEnds.begin(), FCellEnds.end());
        FReader.Read(FBlock);
    }

    TBlockReader& FReader;
    TBlock FBlock;                                     // the block given out, its buffers kept
    TBlockKind FKind = TBlockKind::Text;               // the kind of the block being built
    std::vector<TBlockKind> FKinds{TBlockKind::Text};  // the open blocks, the innermost last
    std::string FText;                                 // the block's lines, one after the other
    std::vector<TSpan> FSpans;                         // each finished line in FText
    std::vector<size_t> FCellEnds;                     // where each cell's lines end in FSpans
    size_t FLineBegin = 0;                             // where the line being built starts in FText
    bool FBlank = false;    // a blank came after the line's last word
    bool FHasText = false;  // the block holds a word
    bool FInCell = false;
    int FPreDepth = 0;
};

// The parser is C: nothing may unwind through it. A failure (memory) stops the parse and is
// raised again once the parser has returned. The page reaches the parser through Read, a piece at
// a time, so that a stop is seen every few kilobytes whatever the page holds.
struct TParse {
    TBlockBuilder Builder;
    std::string_view Html;
    const std::atomic<bool>* Stop;
    size_t Given = 0;
    bool Stopped = false;
    std::exception_ptr Failure;
};

// A stop reads as the page's end: the parser cannot be stopped from inside its own read (that
// frees the buffer being read into); the next event stops it.
int Read(void* Context, char* Buffer, int Length) {
    auto* Parse = static_cast<TParse*>(Context);
    if (Parse->Stop && Parse->Stop->load(std::memory_order_relaxed)) {
        Parse->Stopped = true;
        return 0;
    }
    const size_t Piece = std::min(static_cast<size_t>(std::max(Length, 0)), Parse->Html.size() - Parse->Given);
    std::memcpy(Buffer, Parse->Html.data() + Parse->Given, Piece);
    Parse->Given += Piece;
    return static_cast<int>(Piece);
}

int Close(void*) { return 0; }

template <typename F>
void Guarded(void* Ctx, F&& Step) {
    auto* Ctxt = static_cast<htmlParserCtxtPtr>(Ctx);
    auto* Parse = static_cast<TParse*>(Ctxt->_private);
    if (Parse->Failure) return;
    if (Parse->Stopped) return xmlStopParser(Ctxt);
    try {
        Step(Parse->Builder);
    } catch (...) {
        Parse->Failure = std::current_exception();
        xmlStopParser(Ctxt);
    }
}

std::string_view NameView(const xmlChar* Name) { return reinterpret_cast<const char*>(Name); }

// Name has just been pushed on the parser's stack of open elements; past KDeepest the element
// under it leaves the stack and is returned, closed. An empty element leaves at once by itself.
const xmlChar* CloseBeyondDeepest(htmlParserCtxtPtr Ctxt, const xmlChar* Name) {
    if (Ctxt->nameNr <= KDeepest || Ctxt->name != Name) return nullptr;
    const htmlElemDesc* Info = htmlTagLookup(Name);
    if (Info && Info->empty) return nullptr;
    const int Under = Ctxt->nameNr - 2;
    const xmlChar* Closed = Ctxt->nameTab[Under];
    Ctxt->nameTab[Under] = Name;
    --Ctxt->nameNr;
    return Closed;
}

void OnStart(void* Ctx, const xmlChar* Name, const xmlChar**) {
    const xmlChar* Closed = CloseBeyondDeepest(static_cast<htmlParserCtxtPtr>(Ctx), Name);
    Guarded(Ctx, [&](TBlockBuilder& B) {
        if (Closed) B.End(NameView(Closed));
        B.Start(NameView(Name));
    });
}

void OnEnd(void* Ctx, const xmlChar* Name) {
    Guarded(Ctx, [&](TBlockBuilder& B) { B.End(NameView(Name)); });
}

void OnText(void* Ctx, const xmlChar* Chars, int Length) {
    if (Length <= 0) return;
    Guarded(Ctx, [&](TBlockBuilder& B) {
        B.Text(std::string_view(reinterpret_cast<const char*>(Chars), static_cast<size_t>(Length)));
    });
}

struct TFreeContext {
    void operator()(htmlParserCtxtPtr Ctxt) const { htmlFreeParserCtxt(Ctxt); }
};

}  // namespace

void ReadPageBlocks(std::string_view Page, TBlockReader& Reader, const std::atomic<bool>* Stop) {
    std::string Bounded;
    const std::string_view Html = ParserInput(Page, Bounded);
    if (Html.size() > static_cast<size_t>(INT_MAX))
        throw Exception(Format("The page is too large to read its codes (%zu bytes)", Html.size()));
    std::unique_ptr<htmlParserCtxt, TFreeContext> Ctxt(htmlNewParserCtxt());
    if (!Ctxt) throw std::bad_alloc();
    // Only the events that make blocks; no tree, no errors printed. Script and style text comes
    // as CDATA, which nobody listens to.
    htmlSAXHandler Sax{};
    Sax.startElement = OnStart;
    Sax.endElement = OnEnd;
    Sax.characters = OnText;
    Sax.ignorableWhitespace = OnText;
    *Ctxt->sax = Sax;
    TParse Parse{TBlockBuilder(Reader), Html, Stop, 0, false, nullptr};
    Ctxt->_private = &Parse;
    htmlCtxtUseOptions(Ctxt.get(), HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                       HTML_PARSE_NOIMPLIED | HTML_PARSE_NODEFDTD | HTML_PARSE_IGNORE_ENC);
    // The page is declared UTF-8 by value, which gives no converter: one named "UTF-8" (as
    // htmlCtxtReadMemory takes it) copies every byte through a conversion of its own.
    xmlParserInputBufferPtr Buffer = xmlParserInputBufferCreateIO(Read, Close, &Parse, XML_CHAR_ENCODING_NONE);
    if (!Buffer) throw std::bad_alloc();
    xmlParserInputPtr Input = xmlNewIOInputStream(Ctxt.get(), Buffer, XML_CHAR_ENCODING_NONE);
    if (!Input) {
        xmlFreeParserInputBuffer(Buffer);
        throw std::bad_alloc();
    }
    if (inputPush(Ctxt.get(), Input) < 0) throw std::bad_alloc();
    xmlSwitchEncoding(Ctxt.get(), XML_CHAR_ENCODING_UTF8);
    htmlParseDocument(Ctxt.get());
    if (Ctxt->myDoc) xmlFreeDoc(Ctxt->myDoc);
    Ctxt->myDoc = nullptr;
    if (Parse.Failure) std::rethrow_exception(Parse.Failure);
    if (Parse.Stopped) throw EReadStopped();
    Parse.Builder.FinishBlock();
}
