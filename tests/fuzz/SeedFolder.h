#pragma once
// The seed writers' one argument: the folder to write into, made when missing; empty after the
// usage was printed.
#include <cstdio>
#include <filesystem>

inline std::filesystem::path SeedFolder(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return {};
    }
    std::filesystem::create_directories(argv[1]);
    return argv[1];
}
