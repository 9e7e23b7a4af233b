#include "codes/PageBlocks.h"

#include <libxml/HTMLparser.h>

#include <climits>
#include <exception>
#include <memory>
#include <unordered_map>

#include "codes/Blanks.h"
#include "core/Exception.h"

namespace {

// What an element does to the blocks. Anything not named here is inline (b, tt, font, a ...):
// its text is the text of the block around it.
enum class TRole : uint8_t { Inline, Row, Cell, TableEdge, Break, Boundary, Pre, Paragraph, Item, Term, Definition };

TRole RoleOf(std::string_view Name) {
    static const std::unordered_map<std::string_view, TRole> KRoles = {
        {"tr", TRole::Row},         {"td", TRole::Cell},         {"th", TRole::Cell},
        {"table", TRole::TableEdge}, {"thead", TRole::TableEdge}, {"tbody", TRole::TableEdge},
        {"tfoot", TRole::TableEdge}, {"caption", TRole::TableEdge}, {"br", TRole::Break},
        {"pre", TRole::Pre},        {"xmp", TRole::Pre},         {"listing", TRole::Pre},
        {"p", TRole::Paragraph},    {"li", TRole::Item},         {"dt", TRole::Term},
        {"dd", TRole::Definition},  {"div", TRole::Boundary},    {"center", TRole::Boundary},
        {"h1", TRole::Boundary},    {"h2", TRole::Boundary},     {"h3", TRole::Boundary},
        {"h4", TRole::Boundary},    {"h5", TRole::Boundary},     {"h6", TRole::Boundary},
        {"hr", TRole::Boundary},    {"ul", TRole::Boundary},     {"ol", TRole::Boundary},
        {"dl", TRole::Boundary},    {"dir", TRole::Boundary},    {"menu", TRole::Boundary},
        {"blockquote", TRole::Boundary}, {"address", TRole::Boundary}, {"body", TRole::Boundary},
        {"html", TRole::Boundary},  {"head", TRole::Boundary},   {"title", TRole::Boundary},
        {"form", TRole::Boundary},  {"section", TRole::Boundary}, {"article", TRole::Boundary},
        {"header", TRole::Boundary}, {"footer", TRole::Boundary}, {"nav", TRole::Boundary},
        {"main", TRole::Boundary},  {"aside", TRole::Boundary},  {"fieldset", TRole::Boundary},
        {"option", TRole::Boundary}, {"noscript", TRole::Boundary}};
    const auto Found = KRoles.find(Name);
    return Found == KRoles.end() ? TRole::Inline : Found->second;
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
// Inside a table cell, blocks only break lines, so that a cell stays one cell.
class TBlockBuilder {
public:
    explicit TBlockBuilder(const std::function<void(const TBlock&)>& OnBlock) : FOnBlock(OnBlock) {}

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
        FBlock.Kind = FKinds.back();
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
        FBlock.Kind = FKinds.back();
    }

    void Text(std::string_view Chars) {
        if (InRow() && !FInCell) return;  // blanks between cells
        size_t At = 0;
        while (At < Chars.size()) {
            if (Chars[At] == '\n' && FPreDepth > 0) {
                FinishLine();
                ++At;
            } else if (const size_t N = BlankLength(Chars, At)) {
                FBlank = !FLine.empty();
                At += N;
            } else {
                At = AppendWord(Chars, At);
            }
        }
    }

    void FinishBlock() {
        if (!FLine.empty()) FinishLine();
        if (FHasText) FOnBlock(FBlock);
        FBlock.Cells.clear();
        FBlock.Kind = FKinds.back();
        FHasText = false;
        FInCell = false;
    }

private:
    bool InRow() const { return FBlock.Kind == TBlockKind::Row; }

    // The bytes up to the next blank, after one space when a blank came before them.
    size_t AppendWord(std::string_view Chars, size_t At) {
        size_t End = At;
        while (End < Chars.size() && BlankLength(Chars, End) == 0) ++End;
        if (FBlank) FLine += ' ';
        FLine.append(Chars.substr(At, End - At));
        FBlank = false;
        FHasText = true;
        return End;
    }

    void StartBlock(TBlockKind Kind) {
        FinishBlock();
        FBlock.Kind = Kind;
    }

    void StartCell() {
        if (!InRow()) {
            StartBlock(TBlockKind::Row);
        } else if (!FLine.empty()) {
            FinishLine();
        }
        FBlock.Cells.emplace_back();
        FInCell = true;
    }

    void EndCell() {
        if (FInCell && !FLine.empty()) FinishLine();
        FInCell = false;
    }

    void Break() {
        if (!InRow() || FInCell) FinishLine();
    }

    void FinishLine() {
        if (FBlock.Cells.empty()) FBlock.Cells.emplace_back();
        FBlock.Cells.back().push_back(std::move(FLine));
        FLine.clear();
        FBlank = false;
    }

    const std::function<void(const TBlock&)>& FOnBlock;
    TBlock FBlock;
    std::vector<TBlockKind> FKinds{TBlockKind::Text};  // the open blocks, the innermost last
    std::string FLine;
    bool FBlank = false;    // a blank came after the line's last word
    bool FHasText = false;  // the block holds a word
    bool FInCell = false;
    int FPreDepth = 0;
};

// The parser is C: nothing may unwind through it. A failure (memory) stops the parse and is
// raised again once the parser has returned.
struct TParse {
    TBlockBuilder Builder;
    std::exception_ptr Failure;
};

template <typename F>
void Guarded(void* Ctx, F&& Step) {
    auto* Ctxt = static_cast<htmlParserCtxtPtr>(Ctx);
    auto* Parse = static_cast<TParse*>(Ctxt->_private);
    if (Parse->Failure) return;
    try {
        Step(Parse->Builder);
    } catch (...) {
        Parse->Failure = std::current_exception();
        xmlStopParser(Ctxt);
    }
}

std::string_view NameView(const xmlChar* Name) { return reinterpret_cast<const char*>(Name); }

void OnStart(void* Ctx, const xmlChar* Name, const xmlChar**) {
    Guarded(Ctx, [&](TBlockBuilder& B) { B.Start(NameView(Name)); });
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

void ReadPageBlocks(std::string_view Html, const std::function<void(const TBlock&)>& OnBlock) {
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
    TParse Parse{TBlockBuilder(OnBlock), nullptr};
    Ctxt->_private = &Parse;
    const int Options = HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                        HTML_PARSE_NOIMPLIED | HTML_PARSE_NODEFDTD | HTML_PARSE_IGNORE_ENC;
    htmlDocPtr Doc = htmlCtxtReadMemory(Ctxt.get(), Html.data(), static_cast<int>(Html.size()),
                                        nullptr, "UTF-8", Options);
    if (Doc) xmlFreeDoc(Doc);
    if (Parse.Failure) std::rethrow_exception(Parse.Failure);
    Parse.Builder.FinishBlock();
}
