/*
 * Converts window places and zoom steps between settings-file text and values. ParsePlace splits
 * the text on commas and reads each field with Number, refusing anything out of bounds, and
 * PlaceText writes the form ParsePlace reads back.
 */
#include "app/settings/SavedPlace.h"

#include <charconv>
#include <vector>

namespace {
// Far beyond any desktop, near enough to keep sums of places and sizes in an int.
constexpr int Farthest = 100000;

// A whole decimal number, an optional minus in front, nothing else.
std::optional<int> Number(const std::string& Text) {
    int Value = 0;
    const char* End = Text.data() + Text.size();
    // std::from_chars takes a leading minus but no plus or blanks. Stop != End refuses trailing
    // bytes, as in "12px", and an out-of-range number gives an error.
    const auto [Stop, Error] = std::from_chars(Text.data(), End, Value);
    if (Text.empty() || Error != std::errc() || Stop != End) return std::nullopt;
    return Value;
}

std::vector<std::string> Fields(const std::string& Text) {
    // Starting with one field makes "" one empty field and "1,2,3,4," five fields; ParsePlace
    // refuses both.
    std::vector<std::string> Out(1);
    for (const char C : Text) {
        if (C == ',')
            Out.emplace_back();
        else
            Out.back() += C;
    }
    return Out;
}
}  // namespace

std::optional<TSavedPlace> ParsePlace(const std::string& Text) {
    const std::vector<std::string> F = Fields(Text);
    if (F.size() != 4 && !(F.size() == 5 && F[4] == "maximised")) return std::nullopt;
    int Values[4];
    for (int I = 0; I < 4; ++I) {
        const std::optional<int> V = Number(F[static_cast<size_t>(I)]);
        // For "10,-20,800,600", left is 10 and top is -20, which is allowed; a width or height of
        // 0 is refused.
        const int Low = I < 2 ? -Farthest : 1;
        if (!V || *V < Low || *V > Farthest) return std::nullopt;
        Values[I] = *V;
    }
    return TSavedPlace{QRect(Values[0], Values[1], Values[2], Values[3]), F.size() == 5};
}

std::string PlaceText(const TSavedPlace& Place) {
    const QRect& R = Place.Frame;
    return std::to_string(R.left()) + "," + std::to_string(R.top()) + "," +
           std::to_string(R.width()) + "," + std::to_string(R.height()) +
           (Place.Maximised ? ",maximised" : "");
}

std::optional<int> ParseZoom(const std::string& Text) {
    const std::optional<int> V = Number(Text);
    if (!V || *V < MinZoom || *V > MaxZoom) return std::nullopt;
    return V;
}
