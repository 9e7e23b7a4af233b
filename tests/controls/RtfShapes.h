#pragma once
#include <cstddef>
#include <string>
#include <vector>

// Rich Text Format documents of the shapes a hostile or careless writer makes, generated to about
// a given size: each stresses one part of reading, building or laying out.
struct TRtfShape {
    const char* Name;
    std::string (*Make)(size_t Bytes);
};

const std::vector<TRtfShape>& RtfShapes();
std::string RtfShape(const char* Name, size_t Bytes);

// About Bytes of word-processor-like text: font and colour tables, headings, formatted runs,
// Unicode escapes, bulleted lists and a table every so often.
std::string RtfBulletin(size_t Bytes);
