// Writes the offline copies' fuzzer seed inputs: whole copies of the target's URL with a few
// bodies, one larger than the target's store takes.
//   copy_fuzz_seeds DIRECTORY
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "SeedFolder.h"
#include "app/documents/CopyFormat.h"
#include "fuzz/CopyFuzz.h"

int main(int argc, char** argv) {
    const std::filesystem::path Dir = SeedFolder(argc, argv);
    if (Dir.empty()) return 2;
    std::string Binary;
    for (int I = 0; I < 256; ++I) Binary += char(I);
    const std::string Bodies[] = {"", "<p>Racer codes</p>\n", Binary + "\n\nCRC-32: 0\n\n",
                                  std::string(CopyFuzzStoreBytes, 'x')};
    int Count = 0;
    for (const std::string& Body : Bodies) {
        const auto Bytes =
            SerializeCopy({CopyFuzzUrl, "Sat, 01 Jan 2000 00:00:00 GMT", "\"v1\"", "",
                           QDateTime(QDate(2025, 3, 12), QTime(14, 2), Qt::UTC), Body});
        std::ofstream(Dir / ("copy-" + std::to_string(Count++)), std::ios::binary) << *Bytes;
    }
    std::printf("%d seeds written to %s\n", Count, Dir.c_str());
    return 0;
}
