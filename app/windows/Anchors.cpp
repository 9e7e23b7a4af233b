/*
 * Each control's place and the client size are kept as taken at Add, and each Place works from
 * them afresh, so repeated resizes never drift.
 */
#include "app/windows/Anchors.h"

#include <QWidget>

void TAnchors::Add(QWidget& Control, uint8_t Anchors, QSize Client) {
    FItems.push_back({&Control, Control.geometry(), Anchors, Client});
}

void TAnchors::Place(QSize Client) const {
    for (const TItem& I : FItems)
        I.Control->setGeometry(Anchored(I.Seed, I.Anchors, I.SeedClient, Client));
}

// Seed (10, 200, 80, 25) in 400x300, now 500x350: akRight|akBottom moves it to (110, 250); with
// akLeft as well it widens to 180 at x 10.
QRect TAnchors::Anchored(QRect Seed, uint8_t Anchors, QSize SeedClient, QSize Client) {
    const int Dx = Client.width() - SeedClient.width();
    const int Dy = Client.height() - SeedClient.height();
    QRect R = Seed;
    if (Anchors & akRight) {
        if (Anchors & akLeft)
            R.setWidth(R.width() + Dx);
        else
            R.translate(Dx, 0);
    }
    if (Anchors & akBottom) {
        if (Anchors & akTop)
            R.setHeight(R.height() + Dy);
        else
            R.translate(0, Dy);
    }
    return R;
}
