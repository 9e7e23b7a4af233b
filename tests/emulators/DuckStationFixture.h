#pragma once
// Files and disc images the DuckStation tests make: an ISO 9660 image by xorriso, and the same
// image as raw 2352-byte sectors.
#include <string>

void WriteTestFile(const std::string& Path, const std::string& Data);
std::string ReadTestFile(const std::string& Path);

// An ISO 9660 image of Folder's files, made with xorriso; false when it failed.
bool MakeIso(const std::string& Folder, const std::string& Image);

// Iso's 2048-byte sectors as raw sectors of Mode (1: data at 16, 2 form 1: data at 24), after
// Pregap sectors of zeros; sync and header written, EDC/ECC left zero.
void WriteRawImage(const std::string& Iso, const std::string& Raw, int Mode, int Pregap = 0);
