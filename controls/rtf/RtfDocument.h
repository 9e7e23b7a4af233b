#pragma once
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <string>
#include <string_view>
#include <unordered_map>

#include "controls/rtf/HeightBudget.h"
#include "controls/rtf/RtfFormat.h"
#include "controls/rtf/TabWalk.h"

class QTextDocument;
class QTextTable;

// Builds a QTextDocument from what the reader delivers; tables become real tables.
class TRtfDocumentBuilder : public TRtfSink {
public:
    // Document should be empty; the builder appends to it.
    explicit TRtfDocumentBuilder(QTextDocument& Document);

    void Text(std::u16string_view Chars, const TRtfTextStyle& Style,
              const TRtfParaFormat& Para) override;
    void ParagraphEnd(const TRtfParaFormat& Para) override;
    void CellEnd(const TRtfParaFormat& Para) override;
    void RowEnd() override;
    void RowDefinition(const std::vector<TRtfCellDef>& Cells) override;
    void DefaultTabWidth(int32_t Twips) override;
    void DocumentEnd(const TRtfParaFormat& Para) override;

    // Tables wider than this keep their further cells in the last column.
    static constexpr int KMaxColumns = 64;

private:
    bool Place(bool InTable, const TRtfParaFormat& Para);
    void SetBlockFormat(const TRtfParaFormat& Para);
    bool CreateTable();
    bool NextRow();
    void TrimRows();
    void EnterCell();
    void LeaveTable();
    void ChargeParagraph(const TRtfParaFormat& Para);
    double ColumnWidth() const;
    // Cuts the document off, with a note, once its height estimate passes the budget.
    bool Truncate();

    QTextDocument& FDocument;
    QTextCursor FCursor;
    // A paragraph break is made when the next paragraph's content arrives, so that the document
    // does not end in an empty paragraph.
    bool FBreakPending = false;

    QTextTable* FTable = nullptr;
    bool FRowOpen = false;
    bool FInCell = false;
    int FRow = 0;
    int FColumn = 0;
    std::vector<int32_t> FCellEdges;
    std::vector<TRtfCellDef> FCellDefs;
    QList<qreal> FColumnWidths;

    struct TStyleEntry {
        QTextCharFormat Format;
        TFontMeasure Measure;
    };
    TStyleEntry& StyleOf(const TRtfTextStyle& Style);
    const QTextBlockFormat& BlockFormatOf(const TRtfParaFormat& Para);
    QString BreakableText(std::u16string_view Chars);
    void CountTabWalk(std::u16string_view Chars, bool Stops);
    QTextBlockFormat Walkable(QTextBlockFormat Format) const;

    THeightBudget FBudget;
    std::unordered_map<std::string, TStyleEntry> FStyles;
    TFontMeasure* FMeasure = nullptr;  // the last text's font, for the height of paragraph ends
    bool FTruncated = false;
    size_t FUnbroken = 0;  // characters since the last break opportunity in the paragraph
    TTabWalk FTabWalk;

    TRtfTextStyle FLastStyle;
    QTextCharFormat FLastFormat;
    bool FHaveFormat = false;
    TRtfParaFormat FLastPara;
    QTextBlockFormat FLastBlockFormat;
    bool FHaveBlockFormat = false;
    TRtfParaFormat FBlockPara;  // the format the cursor's block was made with, if FBlockMadeWith
    bool FBlockMadeWith = false;
};

QTextCharFormat RtfCharFormat(const TRtfTextStyle& Style);
QTextBlockFormat RtfBlockFormat(const TRtfParaFormat& Para);

// Fills an empty Document from Bytes; false, leaving it empty, when Bytes is not Rich Text Format.
bool LoadRtfDocument(QTextDocument& Document, std::string_view Bytes);
