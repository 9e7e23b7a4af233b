/*
 * Decodes the bytes as plain text and charges each line against a THeightBudget at the narrowest
 * width. When the budget runs out, the text is cut at the line that exhausted it and followed by
 * the truncation note. The kept text then gets its break opportunities and becomes the document's
 * content.
 */
#include "controls/rtf/PlainText.h"

#include <QTextDocument>

#include "controls/rtf/HeightBudget.h"

void LoadPlainTextDocument(QTextDocument& Document, std::string_view Bytes) {
    QString Text = DecodePlainText(Bytes);
    const QFont Font = Document.defaultFont();
    TFontMeasure Measure(Font, Font);
    THeightBudget Budget;
    qsizetype Start = 0;
    // The <= also charges the empty line after a trailing newline; with no newline left, End
    // becomes size() and Start passes it, ending the loop.
    while (Start <= Text.size()) {
        qsizetype End = Text.indexOf(u'\n', Start);
        if (End < 0) End = Text.size();
        Budget.Paragraph(Measure, 0, 1);
        size_t Fits =
            Budget.Text(reinterpret_cast<const char16_t*>(Text.constData()) + Start,
                        static_cast<size_t>(End - Start), Measure, THeightBudget::KMinWidth, 1);
        if (Budget.Exhausted()) {
            // Keeps only the characters of the exhausting line that fit.
            Text.truncate(Start + static_cast<qsizetype>(Fits));
            Text.append(u'\n');
            Text.append(QString::fromLatin1(KTruncationNote));
            break;
        }
        Start = End + 1;
    }
    // One counter for the whole text, since each newline resets it anyway.
    size_t Unbroken = 0;
    Document.setPlainText(WithBreakOpportunities(
        std::u16string_view(reinterpret_cast<const char16_t*>(Text.constData()),
                            static_cast<size_t>(Text.size())),
        Unbroken));
}
