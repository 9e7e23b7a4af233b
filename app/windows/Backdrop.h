#pragma once
// A window's background picture at the window's size. At the window's first size the picture is
// stretched over its area, exactly as the window always drew it. Grown, the parts of the picture
// that hold its titles keep their size and place (relative to the edges they stand by), and only
// the parts between them stretch: stretched with the rest, a title would grow under the list and
// the page that cover the window's middle.
#include <QSize>
#include <vector>

class QLabel;

// One axis of the picture, in the coordinates of the window's first size: the segments' ends,
// in order (the last is the first size's extent), and whether each one stretches.
struct TBackdropAxis {
    std::vector<int> Ends;
    std::vector<bool> Stretches;
};

// Draws Picture's own pixmap (the one it was given first) at Picture's size: stretched whole when
// that is First (or less), else by segments as Columns and Rows say.
void FitBackdrop(QLabel& Picture, QSize First, const TBackdropAxis& Columns,
                 const TBackdropAxis& Rows);
