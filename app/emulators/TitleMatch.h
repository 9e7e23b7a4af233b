#pragma once
// Whether a club game and a player's content are the same title, named as each names it: letter
// case, punctuation, tags in brackets (regions, revisions, languages), a leading or trailing
// "The" and Roman against Arabic numerals make no difference.
#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The title's words as compared, one space between: "Final Fantasy VII (USA) (Disc 1)" is
// "final fantasy 7"; "Legend of Zelda, The - Ocarina of Time" is "legend of zelda ocarina of time".
std::string NormalTitle(std::string_view Title);

bool SameTitle(std::string_view A, std::string_view B);

// The indexes of at most Most of Titles nearest to Title by the words they share (a word a slip
// of a letter or two away counts), nearest first; titles sharing no word are left out.
std::vector<size_t> NearestTitles(std::string_view Title, const std::vector<std::string>& Titles,
                                  size_t Most);

// Titles looked up again and again (a player's content, matched to every game of a list), each
// read once: the same lookups as SameTitle and NearestTitles, by index.
class TTitleIndex {
public:
    explicit TTitleIndex(const std::vector<std::string>& Titles);
    // The indexes of the titles that are Title, in order.
    std::vector<size_t> Same(std::string_view Title) const;
    // As NearestTitles.
    std::vector<size_t> Nearest(std::string_view Title, size_t Most) const;

private:
    std::unordered_multimap<std::string, size_t> FByNormal;
    std::vector<std::set<std::string>> FWords;
};
