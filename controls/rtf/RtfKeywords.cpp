/*
 * Maps control-word names to what they mean to the reader: a kind from TRtfKw and, for some kinds,
 * one UTF-16 unit in Char. The table is a static hash map built on the first lookup and only read
 * afterwards. Three filler functions each add one family of words: groups whose content is
 * dropped, words that stand for a single character, and all other words. Many spellings share one
 * entry, and for border sides, border styles and footnote numbering the Char field holds a letter
 * that tells the variants apart.
 */
#include "controls/rtf/RtfKeywords.h"

#include <unordered_map>

namespace {

using TTable = std::unordered_map<std::string_view, TRtfKeyword>;

// Enters every group-opening word whose content the reader drops, such as metadata, pictures,
// headers, footnotes, bookmarks and font embedding data. Matching is exact and case-sensitive, so
// "mmathPr" must keep its capital letter to be found.
void AddSkipped(TTable& T) {
    // Groups whose content is not part of the visible text.
    for (std::string_view W : {"stylesheet",
                               "info",
                               "revtbl",
                               "rsidtbl",
                               "xmlnstbl",
                               "generator",
                               "themedata",
                               "colorschememapping",
                               "datastore",
                               "latentstyles",
                               "pict",
                               "object",
                               "header",
                               "headerl",
                               "headerr",
                               "headerf",
                               "footer",
                               "footerl",
                               "footerr",
                               "footerf",
                               "footnote",
                               "annotation",
                               "atnid",
                               "atnauthor",
                               "atndate",
                               "xe",
                               "tc",
                               "tcn",
                               "txe",
                               "nonshppict",
                               "shp",
                               "pn",
                               "pntxta",
                               "pntxtb",
                               "ftnsep",
                               "ftnsepc",
                               "ftncn",
                               "aftnsep",
                               "aftnsepc",
                               "aftncn",
                               "filetbl",
                               "listpicture",
                               "bkmkstart",
                               "bkmkend",
                               "pgdsctbl",
                               "author",
                               "operator",
                               "title",
                               "subject",
                               "keywords",
                               "comment",
                               "doccomm",
                               "company",
                               "template",
                               "userprops",
                               "docvar",
                               "fchars",
                               "lchars",
                               "private",
                               "objdata",
                               "falt",
                               "panose",
                               "fontemb",
                               "fontfile",
                               "mmathPr",
                               "wgrffmtfilter",
                               "pgptbl",
                               "protusertbl",
                               "levelnumbers",
                               "listname",
                               "atrfstart",
                               "atrfend"}) {
        // Brace initialisation leaves Char at 0. operator[] inserts the name or overwrites an
        // entry of the same name, so a word listed twice ends with its last entry.
        T[W] = {TRtfKw::Skip};
    }
}

// Enters words that stand for one visible or formatting character. The character is stored in Char
// and the kind is Char. Every value here fits in one char16_t, so no word needs a surrogate pair.
void AddCharacters(TTable& T) {
    // The list covers dashes, curly quotes, the bullet, sized spaces, the zero-width joiner and
    // non-joiner, and the left-to-right and right-to-left marks.
    const std::pair<std::string_view, char16_t> Chars[] = {
        {"emdash", u'\u2014'},  {"endash", u'\u2013'},    {"lquote", u'\u2018'},
        {"rquote", u'\u2019'},  {"ldblquote", u'\u201C'}, {"rdblquote", u'\u201D'},
        {"bullet", u'\u2022'},  {"emspace", u'\u2003'},   {"enspace", u'\u2002'},
        {"qmspace", u'\u2005'}, {"zwj", u'\u200D'},       {"zwnj", u'\u200C'},
        {"ltrmark", u'\u200E'}, {"rtlmark", u'\u200F'}};
    // The structured binding takes each name and its character. The string_view key points at a
    // string literal with static storage, so the key stays valid for as long as the table exists.
    for (auto& [W, C] : Chars) T[W] = {TRtfKw::Char, C};
}

// Enters the words that change reader state: destinations, document settings, table entries, and
// character, paragraph and table formatting. These entries carry no Char unless a loop below sets
// one.
void AddWords(TTable& T) {
    // Synonyms share a kind. "strike" and "striked" both give Strike. "cb", "highlight" and
    // "chcbpat" all give Background. "qj" and "qd" both justify. "tx" and "tb" both give TabStop.
    // "par", "sect" and "page" all give Par, so section and page breaks become plain paragraph
    // ends.
    const std::pair<std::string_view, TRtfKw> Words[] = {{"fonttbl", TRtfKw::FontTable},
                                                         {"colortbl", TRtfKw::ColorTable},
                                                         {"upr", TRtfKw::Upr},
                                                         {"ud", TRtfKw::Ud},
                                                         {"ansi", TRtfKw::Ansi},
                                                         {"ansicpg", TRtfKw::AnsiCpg},
                                                         {"deff", TRtfKw::Deff},
                                                         {"deftab", TRtfKw::DefTab},
                                                         {"f", TRtfKw::Font},
                                                         {"fcharset", TRtfKw::Charset},
                                                         {"cpg", TRtfKw::CodePage},
                                                         {"red", TRtfKw::Red},
                                                         {"green", TRtfKw::Green},
                                                         {"blue", TRtfKw::Blue},
                                                         {"plain", TRtfKw::Plain},
                                                         {"b", TRtfKw::Bold},
                                                         {"i", TRtfKw::Italic},
                                                         {"ulnone", TRtfKw::UnderlineNone},
                                                         {"strike", TRtfKw::Strike},
                                                         {"striked", TRtfKw::Strike},
                                                         {"v", TRtfKw::Hidden},
                                                         {"caps", TRtfKw::Caps},
                                                         {"scaps", TRtfKw::SmallCaps},
                                                         {"super", TRtfKw::Super},
                                                         {"sub", TRtfKw::Sub},
                                                         {"nosupersub", TRtfKw::NoSuperSub},
                                                         {"fs", TRtfKw::FontSize},
                                                         {"cf", TRtfKw::Foreground},
                                                         {"cb", TRtfKw::Background},
                                                         {"highlight", TRtfKw::Background},
                                                         {"chcbpat", TRtfKw::Background},
                                                         {"pard", TRtfKw::Pard},
                                                         {"ql", TRtfKw::AlignLeft},
                                                         {"qr", TRtfKw::AlignRight},
                                                         {"qc", TRtfKw::AlignCenter},
                                                         {"qj", TRtfKw::AlignJustify},
                                                         {"qd", TRtfKw::AlignJustify},
                                                         {"li", TRtfKw::LeftIndent},
                                                         {"lin", TRtfKw::LeftIndent},
                                                         {"ri", TRtfKw::RightIndent},
                                                         {"rin", TRtfKw::RightIndent},
                                                         {"fi", TRtfKw::FirstIndent},
                                                         {"sb", TRtfKw::SpaceBefore},
                                                         {"sa", TRtfKw::SpaceAfter},
                                                         {"sl", TRtfKw::LineSpacing},
                                                         {"slmult", TRtfKw::LineMultiple},
                                                         {"intbl", TRtfKw::InTable},
                                                         {"tx", TRtfKw::TabStop},
                                                         {"tb", TRtfKw::TabStop},
                                                         {"trowd", TRtfKw::RowDefaults},
                                                         {"cellx", TRtfKw::CellEdge},
                                                         {"cell", TRtfKw::Cell},
                                                         {"row", TRtfKw::Row},
                                                         {"nestcell", TRtfKw::NestedCell},
                                                         {"nestrow", TRtfKw::NestedRow},
                                                         {"par", TRtfKw::Par},
                                                         {"sect", TRtfKw::Par},
                                                         {"page", TRtfKw::Par},
                                                         {"line", TRtfKw::Line},
                                                         {"tab", TRtfKw::Tab},
                                                         {"u", TRtfKw::Unicode},
                                                         {"uc", TRtfKw::UnicodeSkip}};
    // Each word here gets only its kind, and Char stays 0.
    for (auto& [W, K] : Words) T[W] = {K};
    // A second list for fields, list tables, character-set words, footnote settings, paragraph and
    // cell shading, and border width and colour. "list" and "listoverride" share the List kind.
    const std::pair<std::string_view, TRtfKw> More[] = {
        {"field", TRtfKw::Field},
        {"fldinst", TRtfKw::FieldInst},
        {"fldrslt", TRtfKw::FieldResult},
        {"listtable", TRtfKw::ListTable},
        {"listoverridetable", TRtfKw::ListOverrideTable},
        {"list", TRtfKw::List},
        {"listoverride", TRtfKw::List},
        {"listlevel", TRtfKw::ListLevel},
        {"leveltext", TRtfKw::LevelText},
        {"listtext", TRtfKw::ListText},
        {"listid", TRtfKw::ListId},
        {"levelnfc", TRtfKw::LevelFormat},
        {"levelnfcn", TRtfKw::LevelFormat},
        {"levelstartat", TRtfKw::LevelStart},
        {"levelfollow", TRtfKw::LevelFollow},
        {"ls", TRtfKw::OverrideList},
        {"ilvl", TRtfKw::ListLevelNumber},
        {"mac", TRtfKw::Mac},
        {"pc", TRtfKw::Pc},
        {"pca", TRtfKw::Pca},
        {"ftnstart", TRtfKw::FootnoteStart},
        {"chftn", TRtfKw::FootnoteMark},
        {"cbpat", TRtfKw::PatternBack},
        {"cfpat", TRtfKw::PatternFore},
        {"shading", TRtfKw::Shading},
        {"clcbpat", TRtfKw::CellPatternBack},
        {"clcfpat", TRtfKw::CellPatternFore},
        {"clshdng", TRtfKw::CellShading},
        {"brdrw", TRtfKw::BorderWidth},
        {"brdrcf", TRtfKw::BorderColor},
    };
    // Entered like the list above, with Char 0.
    for (auto& [W, K] : More) T[W] = {K};
    // Footnote numbering: the word's letter tells the style.
    for (auto [W, C] : {std::pair{"ftnnar", u'1'}, {"ftnnalc", u'a'}, {"ftnnauc", u'A'},
                        {"ftnnrlc", u'i'}, {"ftnnruc", u'I'}, {"ftnnchi", u'*'}}) {
        // The braced list deduces std::pair<const char*, char16_t> from its first element. The
        // const char* then becomes the string_view key. For example, "ftnnalc" is stored with Char
        // 'a'.
        T[W] = {TRtfKw::FootnoteFormat, C};
    }
    for (auto [W, C] : {std::pair{"clbrdrt", u't'}, {"clbrdrl", u'l'}, {"clbrdrb", u'b'},
                        {"clbrdrr", u'r'}}) {
        // Each cell border word stores its side letter as Char. For example, "clbrdrb" gives 'b',
        // so one kind covers all four sides.
        T[W] = {TRtfKw::CellBorder, C};
    }
    for (auto [W, C] : {std::pair{"trbrdrt", u't'}, {"trbrdrl", u'l'}, {"trbrdrb", u'b'},
                        {"trbrdrr", u'r'}, {"trbrdrh", u'h'}, {"trbrdrv", u'v'}}) {
        // Row border words add 'h' and 'v' for the inner edges, beside the four outer sides.
        // "trbrdrv" gives 'v'.
        T[W] = {TRtfKw::RowBorder, C};
    }
    for (std::string_view W : {"brdrt", "brdrl", "brdrb", "brdrr", "brdrbtw", "brdrbar", "box",
                               "chbrdr"}) {
        // Paragraph border words share one kind with no letter.
        T[W] = {TRtfKw::ParaBorder};
    }
    // Border styles: single lines of every kind, double lines, dots and dashes; none.
    for (std::string_view W : {"brdrs", "brdrth", "brdrsh", "brdrhair", "brdroutset", "brdrinset",
                               "brdremboss", "brdrengrave", "brdrframe", "brdrwavy"}) {
        // Every plain or decorative single-line style reads as a single line, 's'. This includes
        // thick, shadowed, hairline, embossed and wavy lines.
        T[W] = {TRtfKw::BorderStyle, u's'};
    }
    for (std::string_view W : {"brdrdb", "brdrtriple", "brdrwavydb", "brdrtnthsg", "brdrthtnsg",
                               "brdrtnthtnsg", "brdrtnthmg", "brdrthtnmg", "brdrtnthtnmg",
                               "brdrtnthlg", "brdrthtnlg", "brdrtnthtnlg"}) {
        // Double, triple and thick-thin combinations all read as a double line, 'd'.
        T[W] = {TRtfKw::BorderStyle, u'd'};
    }
    // One-element loop kept in the same form as its neighbours; dotted borders get 'o'.
    for (std::string_view W : {"brdrdot"}) T[W] = {TRtfKw::BorderStyle, u'o'};
    for (std::string_view W : {"brdrdash", "brdrdashsm", "brdrdashd", "brdrdashdd", "brdrdashdotstr"}) {
        // All dash variants, including dash-dot, read as a dash, '-'.
        T[W] = {TRtfKw::BorderStyle, u'-'};
    }
    // "brdrnone", "brdrnil" and "brdrtbl" all read as no border, 'n'.
    for (std::string_view W : {"brdrnone", "brdrnil", "brdrtbl"}) T[W] = {TRtfKw::BorderStyle, u'n'};
    // Every underline style reads as underline.
    for (std::string_view W : {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave",
                               "ulldash", "ulth", "ulthd", "ulthdash", "ulthdashd", "ulthdashdd",
                               "ulthldash", "ululdbwave", "ulw", "ulwave"}) {
        // Each underline variant maps to the same Underline kind. Dotted, double, thick and wavy
        // all look alike to the reader; "ulnone" has its own entry above.
        T[W] = {TRtfKw::Underline};
    }
}

// Fills the table in a fixed order: skipped groups first, then single characters, then words. If a
// name were in more than one family, the later family's entry would win because each filler writes
// with operator[].
TTable BuildTable() {
    TTable T;
    AddSkipped(T);
    AddCharacters(T);
    AddWords(T);
    return T;
}

}  // namespace

// Finds Name in the table and returns its entry. A name that is not in the table gives a default
// TRtfKeyword, with kind Unknown and Char 0.
TRtfKeyword LookupRtfKeyword(std::string_view Name) {
    // A function-local static is built on the first call. C++ guarantees this happens exactly
    // once, even with concurrent first calls, and the table is only read after that.
    static const TTable Table = BuildTable();
    auto It = Table.find(Name);
    return It == Table.end() ? TRtfKeyword{} : It->second;
}
