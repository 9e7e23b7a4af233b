#pragma once
// What the settings file remembers of a window that can grow, and of the zoom of the page and the
// bulletin (see Settings.h for the file's lines).
#include <QRect>
#include <optional>
#include <string>

// A window's frame on the desktop, and whether it was maximised (the frame is then the one it
// goes back to).
struct TSavedPlace {
    QRect Frame;
    bool Maximised = false;
    bool operator==(const TSavedPlace&) const = default;
};

// "LEFT,TOP,WIDTH,HEIGHT" with ",maximised" after it when it was; no blanks, sizes from 1 to
// 100000, places within 100000 of the origin. Anything else is no place.
std::optional<TSavedPlace> ParsePlace(const std::string& Text);
std::string PlaceText(const TSavedPlace& Place);

// The zoom, in steps from the first look: from MinZoom to MaxZoom.
constexpr int MinZoom = -5;
constexpr int MaxZoom = 10;
std::optional<int> ParseZoom(const std::string& Text);
