// Issue 18: real documents written by four producers (LibreOffice, AbiWord, pandoc, latex2rtf)
// from the same sources, each compared with the text LibreOffice's own text export gives for
// it (committed beside it): at least 0.99 similar after white space is normalised.
#include <gtest/gtest.h>

#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

#include "controls/RichTextProbe.h"

namespace {

// Every run of white space (line and paragraph ends, tabs, no-break spaces) becomes one space;
// the invisible break opportunities and the byte-order mark go.
std::u16string Normalised(const QString& Text) {
    std::u16string Out;
    bool Space = false;
    for (QChar C : Text) {
        if (C.unicode() == 0x200B || C.unicode() == 0xFEFF) continue;
        if (C.isSpace() || C.unicode() == 0x2028 || C.unicode() == 0x2029) {
            Space = !Out.empty();
            continue;
        }
        if (Space) Out.push_back(u' ');
        Space = false;
        Out.push_back(C.unicode());
    }
    return Out;
}

// 1 - the edit distance over the longer length.
double Similarity(const std::u16string& A, const std::u16string& B) {
    if (A.empty() && B.empty()) return 1;
    std::vector<int> Row(B.size() + 1);
    for (size_t J = 0; J <= B.size(); ++J) Row[J] = static_cast<int>(J);
    for (size_t I = 1; I <= A.size(); ++I) {
        int Diagonal = Row[0];
        Row[0] = static_cast<int>(I);
        for (size_t J = 1; J <= B.size(); ++J) {
            const int Up = Row[J];
            Row[J] = std::min({Row[J] + 1, Row[J - 1] + 1, Diagonal + (A[I - 1] != B[J - 1])});
            Diagonal = Up;
        }
    }
    return 1.0 - double(Row[B.size()]) / double(std::max(A.size(), B.size()));
}

TEST(RtfCorpus, RealDocumentsShowTheWordProcessorsText) {
    const std::filesystem::path Dir = std::filesystem::path(KV_TEST_DATA) / "rtf" / "corpus";
    std::vector<std::filesystem::path> Files;
    for (const auto& E : std::filesystem::directory_iterator(Dir)) {
        if (E.path().extension() == ".rtf") Files.push_back(E.path());
    }
    std::sort(Files.begin(), Files.end());
    std::map<std::string, int> Producers;
    double Sum = 0;
    for (const auto& F : Files) {
        const std::string Name = F.stem().string();
        const std::string Base = "tests/data/rtf/corpus/" + Name;
        auto Doc = ReadRtf(ReadTestFile(Base + ".rtf"));
        const std::u16string Shown = Normalised(Paragraphs(*Doc));
        const std::u16string Expected = Normalised(QString::fromStdString(ReadTestFile(Base + ".txt")));
        const double S = Similarity(Shown, Expected);
        Sum += S;
        ++Producers[Name.substr(0, Name.find('-'))];
        std::printf("%-28s %.4f\n", Name.c_str(), S);
        if (S < 1 && std::getenv("KELVARA_CORPUS_DIFF")) {
            std::printf("  shown:    %s\n  expected: %s\n",
                        QString::fromStdU16String(Shown).toStdString().c_str(),
                        QString::fromStdU16String(Expected).toStdString().c_str());
        }
        EXPECT_GE(S, 0.99) << Name << "\nshown:    " << QString::fromStdU16String(Shown).toStdString()
                           << "\nexpected: " << QString::fromStdU16String(Expected).toStdString();
    }
    EXPECT_GE(Files.size(), 30u);
    EXPECT_GE(Producers.size(), 4u);
    std::printf("%zu documents from %zu producers, mean similarity %.4f\n", Files.size(),
                Producers.size(), Files.empty() ? 0.0 : Sum / double(Files.size()));
}

}  // namespace
