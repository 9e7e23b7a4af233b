/*
 * Turns a send result into the lines and the closing text shown to the player, with SendSummary at
 * the head of the text.
 */
#include "app/emulators/SendReport.h"

std::vector<std::string> SendReportLines(const TSendResult& Result) {
    std::vector<std::string> Lines;
    const auto Add = [&](const char* Head, const std::vector<std::string>& Items) {
        for (const std::string& Item : Items) Lines.push_back(Head + Item);
    };
    Add("Written: ", Result.Written);
    Add("Already held these codes: ", Result.Unchanged);
    Add("Note: ", Result.Notes);
    Add("Left out: ", Result.LeftOut);
    return Lines;
}

std::string SendReportText(const TSendResult& Result, TEmulator Emulator, size_t MostLines) {
    // Files that already held the codes and notes alone do not make a report.
    if (Result.Written.empty() && Result.LeftOut.empty()) return {};
    const std::vector<std::string> Lines = SendReportLines(Result);
    std::string Text = SendSummary(Result, Emulator) + "\n";
    // With 12 lines and MostLines 10, ten lines are shown and then "and 2 more"; with MostLines 0,
    // only the summary and "and 12 more".
    for (size_t K = 0; K < Lines.size() && K < MostLines; ++K) Text += "\n" + Lines[K];
    if (Lines.size() > MostLines) Text += "\nand " + std::to_string(Lines.size() - MostLines) + " more";
    return Text;
}
