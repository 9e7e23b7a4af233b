#pragma once
// Where the controls of a window that can grow go when it does, as Delphi's anchors say it: a
// control keeps its distance to each edge it is anchored to, and one anchored to both edges of an
// axis grows along it. At the size the anchors were taken at, every control is where it was.
#include <QRect>
#include <QSize>
#include <cstdint>
#include <vector>

class QWidget;

enum TAnchorKind : uint8_t { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

class TAnchors {
public:
    // Takes Control's place now, in a client area of the size Client.
    void Add(QWidget& Control, uint8_t Anchors, QSize Client);
    // Puts every control in its place for a client area of the size Client.
    void Place(QSize Client) const;

    // Control's place for a client area of the size Client, given its place Seed in one of the
    // size SeedClient.
    static QRect Anchored(QRect Seed, uint8_t Anchors, QSize SeedClient, QSize Client);

private:
    struct TItem {
        QWidget* Control;
        QRect Seed;
        uint8_t Anchors;
        QSize SeedClient;
    };
    std::vector<TItem> FItems;
};
