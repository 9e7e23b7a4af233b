#pragma once
// The codes of a code page, read from its HTML with an HTML parser (libxml2's), in the shapes club
// pages are written in: table rows, <pre> blocks, definition lists, paragraphs and list items.
#include <atomic>
#include <string_view>
#include <vector>

#include "codes/Code.h"

// The codes of Page (its bytes as downloaded: UTF-8, UTF-16 with a byte order mark, or
// Windows-1252) in page order, the master code among them when the page names one. Notes, prose
// and numbers that are not whole code lines are no codes. Time and memory stay bounded in the
// page's size whatever it holds. Once *Stop is true the read ends with EReadStopped
// (codes/PageBlocks.h) within a few kilobytes of the page.
std::vector<TCode> ReadPageCodes(std::string_view Page, TCodeGrammar Grammar,
                                 const std::atomic<bool>* Stop = nullptr);
