#pragma once
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <string_view>

#include "controls/rtf/HeightBudget.h"
#include "controls/rtf/RtfFormat.h"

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
    void RowDefinition(const std::vector<int32_t>& CellEdges) override;
    void DefaultTabWidth(int32_t Twips) override;
    void DocumentEnd(const TRtfParaFormat& Para) override;

    // Tables wider than this keep their further cells in the last column.
    static constexpr int KMaxColumns = 64;

private:
    void Place(bool InTable);
    void CreateTable();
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
    QList<qreal> FColumnWidths;

    THeightBudget FBudget;
    double FPoints = 12;  // the type size of the last text, for the height of paragraph ends
    bool FTruncated = false;

    TRtfTextStyle FLastStyle;
    QTextCharFormat FLastFormat;
    bool FHaveFormat = false;
};

QTextCharFormat RtfCharFormat(const TRtfTextStyle& Style);
QTextBlockFormat RtfBlockFormat(const TRtfParaFormat& Para);

// Fills an empty Document from Bytes; false, leaving it empty, when Bytes is not Rich Text Format.
bool LoadRtfDocument(QTextDocument& Document, std::string_view Bytes);
