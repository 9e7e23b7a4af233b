// Raw sectors are laid as a disc holds them, so that a reader that takes the wrong offset or
// ignores the track's start reads garbage, not the file system.
#include "emulators/DuckStationFixture.h"

#include <QProcess>
#include <QStringList>

#include <fstream>
#include <iterator>

// Binary mode writes bytes with no newline translation; a file that cannot be opened is not
// reported.
void WriteTestFile(const std::string& Path, const std::string& Data) {
    std::ofstream(Path, std::ios::binary) << Data;
}

std::string ReadTestFile(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    // Reads the whole file; a missing file gives an empty string.
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

bool MakeIso(const std::string& Folder, const std::string& Image) {
    QProcess Xorriso;
    Xorriso.start("xorriso", {"-as", "mkisofs", "-quiet", "-o", QString::fromStdString(Image),
                              QString::fromStdString(Folder)});
    // Waits at most 60 s. The result is true only for a normal exit with code 0, and it is false
    // if xorriso never started.
    return Xorriso.waitForFinished(60000) && Xorriso.exitStatus() == QProcess::NormalExit &&
           Xorriso.exitCode() == 0;
}

// Each 2048-byte sector becomes one 2352-byte frame of sync, BCD address, mode byte and data. Lba
// adds the 150-sector MSF offset and the pregap: sector 16 with pregap 150 is 316, giving
// 00:04:16.
void WriteRawImage(const std::string& Iso, const std::string& Raw, int Mode, int Pregap) {
    const std::string Data = ReadTestFile(Iso);
    std::string Out(static_cast<size_t>(Pregap) * 2352, '\0');
    for (size_t Sector = 0; Sector * 2048 < Data.size(); ++Sector) {
        std::string Frame(2352, '\0');
        Frame[0] = '\0';
        for (int K = 1; K <= 10; ++K) Frame[static_cast<size_t>(K)] = '\xFF';
        const size_t Lba = Sector + 150 + static_cast<size_t>(Pregap);
        auto Bcd = [](size_t V) { return static_cast<char>(((V / 10) << 4) | (V % 10)); };
        Frame[12] = Bcd(Lba / 75 / 60);
        Frame[13] = Bcd(Lba / 75 % 60);
        Frame[14] = Bcd(Lba % 75);
        Frame[15] = static_cast<char>(Mode);
        const size_t At = Mode == 1 ? 16 : 24;
        // For Mode 2, the submode bytes of both subheader copies mark a form 1 data sector.
        if (Mode == 2) Frame[18] = Frame[22] = '\x08';  // subheader: data, form 1
        // A short last sector shrinks the frame; resize pads it back to 2352 with zeros.
        Frame.replace(At, 2048, Data.substr(Sector * 2048, 2048));
        Frame.resize(2352);
        Out += Frame;
    }
    WriteTestFile(Raw, Out);
}
