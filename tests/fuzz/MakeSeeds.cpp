// Writes the fuzzer's seed inputs: every generated document shape at a few sizes up to the
// target's 256 KB, and the fixtures.
//   rtf_fuzz_seeds DIRECTORY
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "SeedFolder.h"
#include "controls/RtfShapes.h"

int main(int argc, char** argv) {
    const std::filesystem::path Dir = SeedFolder(argc, argv);
    if (Dir.empty()) return 2;
    int Count = 0;
    for (const TRtfShape& Shape : RtfShapes()) {
        for (size_t Bytes : {size_t(2000), size_t(30000), size_t(250000)}) {
            std::ofstream(Dir / (std::string(Shape.Name) + "-" + std::to_string(Bytes) + ".rtf"),
                          std::ios::binary)
                << Shape.Make(Bytes);
            ++Count;
        }
    }
    std::printf("%d seeds written to %s\n", Count, Dir.c_str());
    return 0;
}
