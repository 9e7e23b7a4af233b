#include "controls/rtf/RtfDocument.h"

#include <QTextDocument>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "controls/rtf/RtfReader.h"

namespace {

constexpr qreal KCellPadding = 3;

// Word processors measure in twips, 1440 to the inch; the view lays out at 96 pixels to the inch.
qreal Pixels(int32_t Twips) {
    return Twips / 15.0;
}

QColor ColorOf(const TRtfColor& C) {
    return QColor(C.R, C.G, C.B);
}

Qt::Alignment AlignmentOf(TRtfAlign A) {
    switch (A) {
        case raRight:
            return Qt::AlignRight;
        case raCenter:
            return Qt::AlignHCenter;
        case raJustify:
            return Qt::AlignJustify;
        default:
            return Qt::AlignLeft;
    }
}

void ApplyLineSpacing(QTextBlockFormat& B, const TRtfParaFormat& P) {
    if (P.LineSpacing == 0) return;
    if (P.LineMultiple) {
        if (P.LineSpacing > 0) {
            B.setLineHeight(std::clamp(P.LineSpacing * 100.0 / 240.0, 50.0, 500.0),
                            QTextBlockFormat::ProportionalHeight);
        }
    } else if (P.LineSpacing > 0) {
        B.setLineHeight(Pixels(P.LineSpacing), QTextBlockFormat::MinimumHeight);
    } else {
        B.setLineHeight(Pixels(-P.LineSpacing), QTextBlockFormat::FixedHeight);
    }
}

// Columns are never narrower than this, so that the text in them stays readable.
constexpr qreal KMinColumn = 48;

// Borders are the cells' own, where the document declares them; the table draws none of its own.
QTextTableFormat TableFormat(const QList<qreal>& Widths) {
    QTextTableFormat F;
    F.setBorder(0);
    F.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    F.setBorderCollapse(true);
    F.setCellSpacing(0);
    F.setCellPadding(KCellPadding);
    QList<QTextLength> Lengths;
    for (qreal W : Widths) Lengths.append(QTextLength(QTextLength::FixedLength, W));
    F.setColumnWidthConstraints(Lengths);
    return F;
}

QTextFrameFormat::BorderStyle BorderStyleOf(TRtfBorder::TStyle S) {
    switch (S) {
        case TRtfBorder::Double:
            return QTextFrameFormat::BorderStyle_Double;
        case TRtfBorder::Dotted:
            return QTextFrameFormat::BorderStyle_Dotted;
        case TRtfBorder::Dashed:
            return QTextFrameFormat::BorderStyle_Dashed;
        default:
            return QTextFrameFormat::BorderStyle_Solid;
    }
}

// A declared border's width in pixels: never thinner than a pixel, and a double line wide enough
// to show its two lines.
qreal BorderWidth(const TRtfBorder& B) {
    const qreal W = std::max<qreal>(1, B.Twips / 15.0);
    return B.Style == TRtfBorder::Double ? std::max<qreal>(3, W) : W;
}

QBrush BorderBrush(const TRtfBorder& B) {
    return B.Color.Set ? QBrush(ColorOf(B.Color)) : QBrush(Qt::black);
}

// The cell's shading and declared borders; false when it declares neither.
bool CellFormat(const TRtfCellDef& D, QTextTableCellFormat& F) {
    bool Any = false;
    if (D.Background.Set) {
        F.setBackground(ColorOf(D.Background));
        Any = true;
    }
    if (D.Top.Set) {
        F.setTopBorder(BorderWidth(D.Top));
        F.setTopBorderBrush(BorderBrush(D.Top));
        F.setTopBorderStyle(BorderStyleOf(D.Top.Style));
        Any = true;
    }
    if (D.Left.Set) {
        F.setLeftBorder(BorderWidth(D.Left));
        F.setLeftBorderBrush(BorderBrush(D.Left));
        F.setLeftBorderStyle(BorderStyleOf(D.Left.Style));
        Any = true;
    }
    if (D.Bottom.Set) {
        F.setBottomBorder(BorderWidth(D.Bottom));
        F.setBottomBorderBrush(BorderBrush(D.Bottom));
        F.setBottomBorderStyle(BorderStyleOf(D.Bottom.Style));
        Any = true;
    }
    if (D.Right.Set) {
        F.setRightBorder(BorderWidth(D.Right));
        F.setRightBorderBrush(BorderBrush(D.Right));
        F.setRightBorderStyle(BorderStyleOf(D.Right.Style));
        Any = true;
    }
    return Any;
}

// Column widths from the cells' right edges; columns the row does not state sensibly get the
// narrowest width.
QList<qreal> ColumnWidths(const std::vector<int32_t>& Edges, int Columns) {
    QList<qreal> Widths;
    int32_t Left = 0;
    for (int I = 0; I < Columns; ++I) {
        int32_t Right = I < static_cast<int>(Edges.size()) ? Edges[static_cast<size_t>(I)] : Left;
        Widths.append(std::max(KMinColumn, Pixels(Right - Left)));
        Left = std::max(Left, Right);
    }
    return Widths;
}

// The line spacing as a multiple of Line, the font's own line height.
double LineFactor(const TRtfParaFormat& P, double Line) {
    if (P.LineSpacing == 0) return 1.0;
    if (P.LineMultiple) return std::clamp(P.LineSpacing / 240.0, 0.5, 5.0);
    return std::max(1.0, Pixels(std::abs(P.LineSpacing)) / Line);
}

// The narrowest width a paragraph's lines may get: the column less the paragraph's indents.
double TextWidth(const TRtfParaFormat& P, double Column) {
    return Column - Pixels(std::max(0, P.LeftIndent)) - Pixels(std::max(0, P.RightIndent)) -
           Pixels(std::max(0, P.FirstIndent));
}

}  // namespace

QTextCharFormat RtfCharFormat(const TRtfTextStyle& S) {
    QTextCharFormat F;
    F.setFontWeight(S.Bold ? QFont::Bold : QFont::Normal);
    F.setFontItalic(S.Italic);
    F.setFontUnderline(S.Underline);
    F.setFontStrikeOut(S.Strike);
    if (S.AllCaps) {
        F.setFontCapitalization(QFont::AllUppercase);
    } else if (S.SmallCaps) {
        F.setFontCapitalization(QFont::SmallCaps);
    }
    if (S.Script == rsSuper) F.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    if (S.Script == rsSub) F.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (!S.FontName.empty()) F.setFontFamilies(QStringList{QString::fromStdString(S.FontName)});
    F.setFontPointSize(S.HalfPoints / 2.0);
    if (S.Foreground.Set) F.setForeground(ColorOf(S.Foreground));
    if (S.Background.Set) F.setBackground(ColorOf(S.Background));
    return F;
}

QTextBlockFormat RtfBlockFormat(const TRtfParaFormat& P) {
    QTextBlockFormat B;
    B.setAlignment(AlignmentOf(P.Align));
    qreal Left = Pixels(std::max(0, P.LeftIndent));
    B.setLeftMargin(Left);
    B.setRightMargin(Pixels(std::max(0, P.RightIndent)));
    // A hanging first line cannot start left of the page.
    B.setTextIndent(std::max(-Left, Pixels(P.FirstIndent)));
    B.setTopMargin(Pixels(P.SpaceBefore));
    B.setBottomMargin(Pixels(P.SpaceAfter));
    ApplyLineSpacing(B, P);
    if (P.Background.Set) B.setBackground(ColorOf(P.Background));
    if (P.TabCount > 0) {
        // Word processors measure tab stops from the page margin, Qt from where the line starts;
        // the first line's start counts, as that is where list bullets stand.
        QList<QTextOption::Tab> Tabs;
        for (int I = 0; I < P.TabCount; ++I) {
            qreal At = Pixels(P.Tabs[static_cast<size_t>(I)]) - Left - B.textIndent();
            if (At >= 0) Tabs.append(QTextOption::Tab(At, QTextOption::LeftTab));
        }
        B.setTabPositions(Tabs);
    }
    return B;
}

TRtfDocumentBuilder::TRtfDocumentBuilder(QTextDocument& Document)
    : FDocument(Document), FCursor(&Document) {
    FCursor.movePosition(QTextCursor::End);
}

void TRtfDocumentBuilder::Text(std::u16string_view Chars, const TRtfTextStyle& Style,
                               const TRtfParaFormat& Para) {
    if (FTruncated) return;
    if (!Place(Para.InTable, Para)) {
        Truncate();
        return;
    }
    if (!FHaveFormat || !(Style == FLastStyle)) {
        TStyleEntry& E = StyleOf(Style);
        FLastFormat = E.Format;
        FLastStyle = Style;
        FHaveFormat = true;
        FMeasure = &E.Measure;
    }
    size_t Fits = FBudget.Text(Chars.data(), Chars.size(), *FMeasure,
                               TextWidth(Para, ColumnWidth()), LineFactor(Para, FMeasure->Line()));
    FCursor.insertText(BreakableText(Chars.substr(0, Fits)), FLastFormat);
    CountTabWalk(Chars.substr(0, Fits), Para.TabCount > 0);
    Truncate();
}

void TRtfDocumentBuilder::CountTabWalk(std::u16string_view Chars, bool Stops) {
    if (FTabWalk.Run(Chars, Stops)) FCursor.setBlockFormat(Walkable(FCursor.blockFormat()));
}

// Format less its tab stops once the paragraph's tabs would cost Qt's layout too much with them.
QTextBlockFormat TRtfDocumentBuilder::Walkable(QTextBlockFormat Format) const {
    if (FTabWalk.Dropped()) Format.clearProperty(QTextFormat::TabPositions);
    return Format;
}

// Documents switch among a few styles over and over; each gets its format and font measure once.
TRtfDocumentBuilder::TStyleEntry& TRtfDocumentBuilder::StyleOf(const TRtfTextStyle& Style) {
    std::string Key = Style.FontName;
    Key += '\0';
    Key += std::to_string(Style.HalfPoints);
    Key += static_cast<char>('0' + (Style.Bold | Style.Italic << 1 | Style.Underline << 2 |
                                    Style.Strike << 3 | Style.AllCaps << 4 | Style.SmallCaps << 5));
    Key += static_cast<char>('0' + Style.Script);
    for (const TRtfColor& C : {Style.Foreground, Style.Background}) {
        Key += static_cast<char>(C.Set);
        Key.append({static_cast<char>(C.R), static_cast<char>(C.G), static_cast<char>(C.B)});
    }
    auto It = FStyles.find(Key);
    if (It != FStyles.end()) return It->second;
    // A hostile document may name any number of fonts, sizes and colours; the cache stays small.
    if (FStyles.size() >= 256) {
        FStyles.clear();
        FMeasure = nullptr;
    }
    QTextCharFormat Format = RtfCharFormat(Style);
    QFont Font = Format.font().resolve(FDocument.defaultFont());
    return FStyles.try_emplace(Key, TStyleEntry{Format, TFontMeasure(Font, FDocument.defaultFont())})
        .first->second;
}

const QTextBlockFormat& TRtfDocumentBuilder::BlockFormatOf(const TRtfParaFormat& Para) {
    if (!FHaveBlockFormat || !(Para == FLastPara)) {
        FLastBlockFormat = RtfBlockFormat(Para);
        FLastPara = Para;
        FHaveBlockFormat = true;
    }
    return FLastBlockFormat;
}

QString TRtfDocumentBuilder::BreakableText(std::u16string_view Chars) {
    if (FUnbroken > 0) FUnbroken += KRunWeight;
    return WithBreakOpportunities(Chars, FUnbroken);
}

void TRtfDocumentBuilder::ParagraphEnd(const TRtfParaFormat& Para) {
    if (FTruncated) return;
    if (!Place(Para.InTable, Para)) {
        Truncate();
        return;
    }
    ChargeParagraph(Para);
    if (Truncate()) return;
    SetBlockFormat(Para);
    FBreakPending = true;
}

void TRtfDocumentBuilder::CellEnd(const TRtfParaFormat& Para) {
    if (FTruncated) return;
    if (!Place(true, Para)) {
        Truncate();
        return;
    }
    ChargeParagraph(Para);
    if (Truncate()) return;
    SetBlockFormat(Para);
    ++FColumn;
    FInCell = false;
}

void TRtfDocumentBuilder::RowEnd() {
    if (!FTable) return;
    FRowOpen = false;
    FInCell = false;
    FBreakPending = false;
}

void TRtfDocumentBuilder::RowDefinition(const std::vector<TRtfCellDef>& Cells) {
    FCellDefs = Cells;
    FCellEdges.clear();
    for (const TRtfCellDef& C : Cells) FCellEdges.push_back(C.Edge);
}

void TRtfDocumentBuilder::DefaultTabWidth(int32_t Twips) {
    QTextOption Option = FDocument.defaultTextOption();
    Option.setTabStopDistance(Pixels(Twips));
    FDocument.setDefaultTextOption(Option);
}

void TRtfDocumentBuilder::ChargeParagraph(const TRtfParaFormat& Para) {
    FUnbroken = 0;
    if (!FMeasure) FMeasure = &StyleOf(TRtfTextStyle()).Measure;
    FBudget.Paragraph(*FMeasure, Pixels(Para.SpaceBefore + Para.SpaceAfter) + 2 * KCellPadding,
                      LineFactor(Para, FMeasure->Line()));
}

double TRtfDocumentBuilder::ColumnWidth() const {
    if (!FTable || FColumn >= static_cast<int>(FColumnWidths.size())) {
        return THeightBudget::KMinWidth;
    }
    return FColumnWidths[FColumn] - 2 * KCellPadding;
}

bool TRtfDocumentBuilder::Truncate() {
    if (!FBudget.Exhausted()) return false;
    FTruncated = true;
    TrimRows();
    FCursor.movePosition(QTextCursor::End);
    if (!FCursor.block().text().isEmpty()) FCursor.insertBlock();
    QTextCharFormat Note;
    Note.setFontItalic(true);
    FCursor.insertText(QString::fromLatin1(KTruncationNote), Note);
    return true;
}

void TRtfDocumentBuilder::DocumentEnd(const TRtfParaFormat& Para) {
    if (FTruncated) return;
    TrimRows();
    // A last paragraph without its own end still takes the formatting in force.
    if (!FBreakPending && !FTable) FCursor.setBlockFormat(Walkable(RtfBlockFormat(Para)));
}

// Moves the cursor to where the next content goes: into the current cell, or out of a table.
// The paragraph's format, unless its block was made with it.
void TRtfDocumentBuilder::SetBlockFormat(const TRtfParaFormat& Para) {
    if (FBlockMadeWith && Para == FBlockPara && !FTabWalk.Dropped()) return;
    FCursor.setBlockFormat(Walkable(BlockFormatOf(Para)));
}

// False, placing nothing, when a new cell passes the budget's limit.
bool TRtfDocumentBuilder::Place(bool InTable, const TRtfParaFormat& Para) {
    if (!InTable) {
        if (FTable) LeaveTable();
    } else {
        if (!FTable) {
            if (!CreateTable()) return false;
        } else if (!FRowOpen) {
            if (!NextRow()) return false;
        }
        if (!FInCell) EnterCell();
    }
    if (FBreakPending) {
        // The new paragraph starts with the format of its first content, which is mostly the
        // format it ends with.
        FTabWalk.NextParagraph();
        FCursor.insertBlock(BlockFormatOf(Para));
        FBlockPara = Para;
        FBlockMadeWith = true;
        FBreakPending = false;
    }
    return true;
}

// Rows are added in blocks that double the table, so that a table of n rows costs a few passes
// over its cells rather than one pass for each row; the rows not used are removed when the table
// ends.
bool TRtfDocumentBuilder::NextRow() {
    if (FRow + 1 >= FTable->rows()) {
        const size_t Columns = static_cast<size_t>(FTable->columns());
        const size_t Rows = std::min(std::max<size_t>(16, static_cast<size_t>(FTable->rows())),
                                     FBudget.CellsLeft() / Columns);
        if (!FBudget.Cells(std::max<size_t>(Rows, 1) * Columns)) return false;
        FTable->appendRows(static_cast<int>(Rows));
    }
    ++FRow;
    FColumn = 0;
    FRowOpen = true;
    return true;
}

void TRtfDocumentBuilder::TrimRows() {
    if (!FTable) return;
    const int Used = FRow + 1;
    if (FTable->rows() > Used) FTable->removeRows(Used, FTable->rows() - Used);
}

bool TRtfDocumentBuilder::CreateTable() {
    int Columns = std::clamp(static_cast<int>(FCellEdges.size()), 1, KMaxColumns);
    if (!FBudget.Cells(static_cast<size_t>(Columns))) return false;
    FBlockMadeWith = false;
    // The table itself separates it from the paragraph before.
    FBreakPending = false;
    FColumnWidths = ColumnWidths(FCellEdges, Columns);
    FTable = FCursor.insertTable(1, Columns, TableFormat(FColumnWidths));
    FRow = 0;
    FColumn = 0;
    FRowOpen = true;
    FInCell = false;
    return true;
}

void TRtfDocumentBuilder::EnterCell() {
    FBlockMadeWith = false;
    FBreakPending = false;
    FUnbroken = 0;
    const int More = std::min(FColumn + 1, KMaxColumns) - FTable->columns();
    // New columns reach every row, the spare ones too; past the cell limit the text joins the
    // last cell instead.
    if (More > 0 &&
        static_cast<size_t>(More) * static_cast<size_t>(FTable->rows()) <= FBudget.CellsLeft()) {
        FBudget.Cells(static_cast<size_t>(More) * static_cast<size_t>(FTable->rows()));
        FTable->appendColumns(More);
        FColumnWidths = ColumnWidths(FCellEdges, FTable->columns());
        FTable->setFormat(TableFormat(FColumnWidths));
    }
    if (FColumn < FTable->columns()) {
        QTextTableCell Cell = FTable->cellAt(FRow, FColumn);
        QTextTableCellFormat Format;
        if (FColumn < static_cast<int>(FCellDefs.size()) &&
            CellFormat(FCellDefs[static_cast<size_t>(FColumn)], Format)) {
            Cell.setFormat(Format);
        }
        FCursor = Cell.firstCursorPosition();
        FTabWalk.NextParagraph();
    } else {
        // Past the widest table kept: the cell's text joins the last cell after a tab, and its
        // paragraph goes on.
        FColumn = FTable->columns() - 1;
        FCursor = FTable->cellAt(FRow, FColumn).lastCursorPosition();
        FCursor.insertText(QStringLiteral("\t"));
        CountTabWalk(u"\t", !FCursor.blockFormat().tabPositions().isEmpty());
    }
    FInCell = true;
}

void TRtfDocumentBuilder::LeaveTable() {
    FBlockMadeWith = false;
    TrimRows();
    FCursor = FTable->lastCursorPosition();
    if (!FCursor.movePosition(QTextCursor::NextBlock)) FCursor.movePosition(QTextCursor::End);
    FTable = nullptr;
    FRowOpen = false;
    FInCell = false;
    FBreakPending = false;
    FTabWalk.NextParagraph();
}

bool LoadRtfDocument(QTextDocument& Document, std::string_view Bytes) {
    if (!TRtfReader::IsRtf(Bytes)) return false;
    // One edit block for the whole building: Qt then neither lays out the paragraph after each
    // insertion (which grows with the paragraph) nor keeps a step of undo for each.
    const bool Undo = Document.isUndoRedoEnabled();
    Document.setUndoRedoEnabled(false);
    QTextCursor Edit(&Document);
    Edit.beginEditBlock();
    {
        TRtfDocumentBuilder Builder(Document);
        TRtfReader(Builder).Read(Bytes);
    }
    Edit.endEditBlock();
    Document.setUndoRedoEnabled(Undo);
    return true;
}
