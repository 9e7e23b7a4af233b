#pragma once
#include <QColor>

#include "core/Color.h"

// A system colour is looked up on every use, so a changed desktop scheme shows at the next paint.
TColor ColorToRGB(TColor Color);
QColor ToQColor(TColor Color);
