#pragma once
#include <QTextCharFormat>
#include <QTextDocument>
#include <memory>
#include <string>
#include <string_view>

// Reads Rich Text Format into a fresh document; fails the test when it is not accepted.
std::unique_ptr<QTextDocument> ReadRtf(std::string_view Rtf);

// The document's paragraphs, table cells included, joined by '\n' exactly as they are stored
// (non-breaking spaces and line separators kept).
QString Paragraphs(const QTextDocument& Document);

// The character format in the middle of the first occurrence of Text; fails when absent.
QTextCharFormat FormatOf(const QTextDocument& Document, const QString& Text);

// The paragraph format of the paragraph holding Text; fails when absent.
QTextBlockFormat BlockOf(const QTextDocument& Document, const QString& Text);

std::string ReadTestFile(const std::string& RelativePath);
