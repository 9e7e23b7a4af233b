// Draws every picture the program shows: the main window's background and button bitmaps, the
// window icon, the code browser's four console pictures and the news and about backgrounds.
// Deterministic, so the committed PNG files can be rebuilt at any time:
//   QT_QPA_PLATFORM=offscreen kv_draw_artwork resources/art
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <functional>

namespace {

// The folder every picture is written to. main sets it once from the command line before the first
// Save.
QString OutDir;

// A small linear congruential generator: the same stars and code lines on every run.
class TRandom {
public:
    explicit TRandom(uint32_t Seed) : State(Seed) {}
    // Multiplies and adds modulo 2^32, then drops the low 8 bits, whose periods are the shortest.
    // The results are therefore 24-bit values, 0 to 0xFFFFFF.
    uint32_t Next() {
        State = State * 1664525u + 1013904223u;
        return State >> 8;
    }
    // A value in [0, N). N must be positive, because N of 0 would divide by zero.
    int Below(int N) { return static_cast<int>(Next() % static_cast<uint32_t>(N)); }

private:
    uint32_t State;
};

// A black, opaque image of three bytes per pixel. With no alpha channel, the PNG saved from it
// passes the alpha check in art_bitmaps.
QImage Canvas(int W, int H) {
    QImage Img(W, H, QImage::Format_RGB888);
    Img.fill(Qt::black);
    return Img;
}

// Any write failure ends the program with status 1, so an exit status of 0 means every picture was
// written.
void Save(const QImage& Img, const QString& Name) {
    const QString Path = OutDir + "/" + Name;
    if (!Img.save(Path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(Path));
        std::exit(1);
    }
}

// Full hinting and one named face keep the glyph shapes the same from run to run on the same
// machine.
QFont Sans(int Px, bool Bold = true) {
    QFont F("DejaVu Sans");
    F.setPixelSize(Px);
    F.setBold(Bold);
    F.setHintingPreference(QFont::PreferFullHinting);
    return F;
}

// The stops run from 0 at R's top edge to 1 at its bottom. The colour does not change across x.
void VerticalGradient(QPainter& P, const QRectF& R, std::initializer_list<QGradientStop> Stops) {
    QLinearGradient G(R.topLeft(), R.bottomLeft());
    for (const auto& S : Stops) G.setColorAt(S.first, S.second);
    P.fillRect(R, G);
}

// The same Seed gives the same stars, since every position and brightness comes from one generator
// in a fixed order. Bright lies in 120..255, and blue is raised by 30 but capped at 255.
void Stars(QPainter& P, const QRect& Area, int Count, uint32_t Seed) {
    TRandom Rnd(Seed);
    for (int I = 0; I < Count; ++I) {
        const int X = Area.left() + Rnd.Below(Area.width());
        const int Y = Area.top() + Rnd.Below(Area.height());
        const int Bright = 120 + Rnd.Below(136);
        P.setPen(QColor(Bright, Bright, qMin(255, Bright + 30)));
        P.drawPoint(X, Y);
        // Below(9) is drawn for every star, even when no cross follows. Changing this draw would
        // therefore move every later star.
        if (Rnd.Below(9) == 0) {  // a few bigger stars with a faint cross
            P.setPen(QColor(255, 255, 255, 90));
            P.drawPoint(X - 1, Y);
            P.drawPoint(X + 1, Y);
            P.drawPoint(X, Y - 1);
            P.drawPoint(X, Y + 1);
        }
    }
}

// Outlined title text with a vertical gradient fill, centred on Centre's x with its baseline at y.
void Title(QPainter& P, const QString& Text, const QFont& Font, QPointF Centre, QColor Top,
           QColor Bottom, QColor Outline, qreal OutlineWidth) {
    // The text is first laid out at the origin so its box can be measured. B.left() is subtracted
    // as well as half the width, so the inked glyphs are centred rather than the pen start.
    QPainterPath Path;
    Path.addText(0, 0, Font, Text);
    const QRectF B = Path.boundingRect();
    Path.translate(Centre.x() - B.width() / 2 - B.left(), Centre.y());
    // The box is taken after the move, so the fill gradient spans exactly the placed glyphs.
    const QRectF Box = Path.boundingRect();
    P.save();
    P.setRenderHint(QPainter::Antialiasing);
    // The shadow is the path filled 2 pixels right and 3 down, drawn first so the outline and the
    // fill cover it. The translation is undone before the outline is drawn.
    P.translate(2, 3);
    P.fillPath(Path, QColor(0, 0, 0, 120));
    P.translate(-2, -3);
    // The pen straddles the path and the fill comes after it, so only the outer half of
    // OutlineWidth stays visible.
    P.setPen(QPen(Outline, OutlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    P.drawPath(Path);
    QLinearGradient G(Box.topLeft(), Box.bottomLeft());
    G.setColorAt(0, Top);
    // The stops at 0.55 and 0.56 make a near-hard edge across the letters: near Top above it and
    // near Bottom below.
    G.setColorAt(0.55, Top.lighter(110));
    G.setColorAt(0.56, Bottom.lighter(115));
    G.setColorAt(1, Bottom);
    P.fillPath(Path, G);
    P.restore();
}

// The program's name in gold, as on every window that carries it.
void Logo(QPainter& P, int Px, QPointF Centre) {
    // The outline grows with the size: 64 px gives 5.33 and 40 px gives 3.33.
    Title(P, "KELVARA", Sans(Px), Centre, QColor(255, 236, 140), QColor(255, 120, 40),
          QColor(60, 10, 50), Px / 12.0);
}

void ShadowText(QPainter& P, const QRectF& R, int Flags, const QString& Text, const QFont& Font,
                QColor Colour) {
    P.setFont(Font);
    P.setPen(QColor(0, 0, 0, 160));
    P.drawText(R.translated(1, 1), Flags, Text);
    P.setPen(Colour);
    P.drawText(R, Flags, Text);
}

// A synthwave floor: perspective lines converging on the horizon.
void GridFloor(QPainter& P, int Horizon, int Width, int Height, QColor Line) {
    P.save();
    P.setRenderHint(QPainter::Antialiasing);
    VerticalGradient(P, QRectF(0, Horizon, Width, Height - Horizon),
                     {{0, QColor(60, 10, 70)}, {1, QColor(8, 4, 20)}});
    QColor Faint = Line;
    for (int I = 0; I < 9; ++I) {  // horizontal lines, closer together near the horizon
        const double T = (I + 1) / 9.0;
        // Squaring T makes the gaps grow away from the horizon. With Horizon 170 and Height 300,
        // the first line lands at 171 (130/81 = 1.6, truncated) and the last at 300. The alpha
        // also rises from 60 to 180.
        const int Y = Horizon + static_cast<int>((Height - Horizon) * T * T);
        Faint.setAlpha(60 + 15 * I);
        P.setPen(QPen(Faint, 1));
        P.drawLine(0, Y, Width, Y);
    }
    // There are 25 lines, 14 pixels apart on the horizon and 110 apart at the bottom, so they fan
    // out from the centre. For example, with Width 500, I = 2 runs from x 278 to x 470.
    for (int I = -12; I <= 12; ++I) {
        Faint.setAlpha(110);
        P.setPen(QPen(Faint, 1));
        const double X0 = Width / 2.0 + I * 14;
        const double X1 = Width / 2.0 + I * 110;
        P.drawLine(QPointF(X0, Horizon), QPointF(X1, Height));
    }
    // The glow strip reaches from 18 above the horizon to 4 below it and is transparent at its
    // top. It is drawn before the horizon line so the line stays on top.
    QLinearGradient Glow(0, Horizon - 18, 0, Horizon + 4);
    Glow.setColorAt(0, QColor(255, 80, 200, 0));
    Glow.setColorAt(1, QColor(255, 120, 220, 150));
    P.fillRect(QRectF(0, Horizon - 18, Width, 22), Glow);
    P.setPen(QPen(QColor(255, 190, 240), 1.5));
    P.drawLine(0, Horizon, Width, Horizon);
    P.restore();
}

// A game-pad silhouette fitted to R: a rounded body across the middle 76% of the width, joined to
// an ellipse grip at each side.
void SmallController(QPainter& P, const QRectF& R, QColor Body) {
    P.save();
    P.setRenderHint(QPainter::Antialiasing);
    QPainterPath Shape;
    const qreal W = R.width(), H = R.height();
    Shape.addRoundedRect(QRectF(R.left() + W * 0.12, R.top() + H * 0.1, W * 0.76, H * 0.5), H * 0.2,
                         H * 0.2);
    Shape.addEllipse(QRectF(R.left(), R.top() + H * 0.15, W * 0.36, H * 0.8));
    Shape.addEllipse(QRectF(R.right() - W * 0.36, R.top() + H * 0.15, W * 0.36, H * 0.8));
    // Winding fill with simplified() merges the three overlapping shapes into one outline. The
    // stroke then traces only the outer edge and not the seams between them.
    Shape.setFillRule(Qt::WindingFill);
    P.fillPath(Shape.simplified(), Body);
    P.setPen(QPen(Body.lighter(150), 1));
    P.drawPath(Shape.simplified());
    // D-pad and two buttons.
    const QPointF Pad(R.left() + W * 0.19, R.top() + H * 0.48);
    // S is a tenth of R's height. It sizes the D-pad arms (4S by 1.2S) and the two buttons (radius
    // 1.1S).
    const qreal S = H * 0.1;
    P.fillRect(QRectF(Pad.x() - S * 2, Pad.y() - S * 0.6, S * 4, S * 1.2), Body.darker(250));
    P.fillRect(QRectF(Pad.x() - S * 0.6, Pad.y() - S * 2, S * 1.2, S * 4), Body.darker(250));
    P.setBrush(QColor(230, 70, 90));
    P.setPen(Qt::NoPen);
    P.drawEllipse(QPointF(R.right() - W * 0.15, R.top() + H * 0.42), S * 1.1, S * 1.1);
    P.setBrush(QColor(80, 160, 240));
    P.drawEllipse(QPointF(R.right() - W * 0.25, R.top() + H * 0.58), S * 1.1, S * 1.1);
    P.restore();
}

// Button positions on the main window's 480-wide client area; the background is 500 wide.
struct TButtonArt {
    const char* File;
    const char* Label;
    // Left is in the 480-wide client coordinates and is scaled by MainScaleX when the background
    // is cut. Top is used unscaled.
    int Left, Top;
    QColor Face;
};

// The first row holds four buttons at Top 200, the second holds three, and the columns are 104
// apart.
const TButtonArt Buttons[] = {
    {"btn_n64.png", "Nintendo 64", 36, 200, QColor(196, 40, 48)},
    {"btn_saturn.png", "Sega Saturn", 140, 200, QColor(40, 90, 190)},
    {"btn_news.png", "News and Info", 244, 200, QColor(222, 126, 24)},
    {"btn_help.png", "Help", 348, 200, QColor(18, 150, 140)},
    {"btn_psx.png", "Playstation", 36, 240, QColor(96, 70, 200)},
    {"btn_gameboy.png", "GameBoy", 140, 240, QColor(70, 140, 40)},
    {"btn_about.png", "About", 244, 242, QColor(120, 112, 136)},
};

// Stretches x from the 480-wide client area to the 500-wide background. A button at 36 starts at
// 37.5, which qRound makes 38.
constexpr double MainScaleX = 500.0 / 480.0;

// The drawing order is sky, stars, then the sun glow, which ends at the horizon at 170. The floor,
// the texts and last the button panel follow.
QImage MainBackground() {
    QImage Img = Canvas(500, 300);
    QPainter P(&Img);
    VerticalGradient(P, QRectF(0, 0, 500, 170),
                     {{0, QColor(6, 8, 32)}, {0.6, QColor(34, 16, 72)}, {1, QColor(96, 24, 110)}});
    Stars(P, QRect(0, 0, 500, 150), 170, 7);
    P.setRenderHint(QPainter::Antialiasing);
    // A setting sun behind the title.
    QRadialGradient Sun(QPointF(250, 170), 120);
    Sun.setColorAt(0, QColor(255, 170, 60, 200));
    Sun.setColorAt(0.45, QColor(255, 80, 140, 90));
    Sun.setColorAt(1, QColor(255, 60, 160, 0));
    P.fillRect(QRectF(100, 40, 300, 130), Sun);
    GridFloor(P, 170, 500, 300, QColor(255, 90, 220));

    Logo(P, 64, QPointF(250, 100));
    P.setFont(Sans(15));
    QFont Sub = Sans(14);
    Sub.setLetterSpacing(QFont::AbsoluteSpacing, 5);
    ShadowText(P, QRectF(0, 112, 500, 24), Qt::AlignHCenter | Qt::AlignVCenter, "GAME CODE BROWSER",
               Sub, QColor(150, 240, 255));
    ShadowText(P, QRectF(0, 136, 490, 20), Qt::AlignRight | Qt::AlignVCenter, "V3.02", Sans(11),
               QColor(255, 200, 240));

    // The panel the buttons sit on.
    const QRectF Panel(24 * MainScaleX, 190, 432 * MainScaleX, 96);
    P.setPen(QPen(QColor(255, 150, 230, 160), 1.5));
    P.setBrush(QColor(10, 6, 26, 200));
    P.drawRoundedRect(Panel, 10, 10);
    // At client x 362 the controller sits at about 377, right of the About button and below the
    // Help button.
    SmallController(P, QRectF(362 * MainScaleX, 243, 84, 32), QColor(150, 130, 200));
    return Img;
}

// Each button picture shows the part of the finished background beneath it, so it must be given
// Main after all of Main has been drawn.
QImage ButtonBitmap(const QImage& Background, const TButtonArt& B) {
    // Start from the background behind the button, so the rounded corners blend in.
    const QRect Behind(qRound(B.Left * MainScaleX), B.Top, qRound(96 * MainScaleX), 36);
    QImage Img = Background.copy(Behind)
                     .scaled(96, 36, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_RGB888);
    QPainter P(&Img);
    P.setRenderHint(QPainter::Antialiasing);
    const QRectF Face(1.5, 1.5, 92, 32);  // the button shows 95 x 35 of the 96 x 36 picture
    QLinearGradient G(Face.topLeft(), Face.bottomLeft());
    G.setColorAt(0, B.Face.lighter(145));
    // The close stops at 0.48 and 0.52 split the face into a lighter upper half and a plainer
    // lower one.
    G.setColorAt(0.48, B.Face.lighter(105));
    G.setColorAt(0.52, B.Face);
    G.setColorAt(1, B.Face.darker(170));
    P.setPen(QPen(B.Face.darker(260), 1.5));
    P.setBrush(G);
    P.drawRoundedRect(Face, 7, 7);
    // Gloss on the upper half.
    QPainterPath Gloss;
    // The gloss covers the face inset by 2 at the top and sides, over its upper half. With height
    // 32 it spans y 3.5 to 17.5.
    Gloss.addRoundedRect(Face.adjusted(2, 2, -2, -Face.height() / 2), 5, 5);
    P.fillPath(Gloss, QColor(255, 255, 255, 45));

    QFont F = Sans(12);
    // Shrinks the label one pixel at a time until it fits in 84 pixels, but never below 8. A label
    // still too wide at 8 is drawn wider than that.
    while (QFontMetrics(F).horizontalAdvance(B.Label) > 84 && F.pixelSize() > 8)
        F.setPixelSize(F.pixelSize() - 1);
    ShadowText(P, Face, Qt::AlignCenter, B.Label, F, Qt::white);
    return Img;
}

QImage Icon() {
    QImage Img(32, 32, QImage::Format_RGB888);
    Img.fill(QColor(0, 0, 0));
    QPainter P(&Img);
    P.setRenderHint(QPainter::Antialiasing);
    VerticalGradient(P, QRectF(0, 0, 32, 32), {{0, QColor(128, 0, 128)}, {1, QColor(0, 0, 128)}});
    P.setPen(QPen(QColor(255, 255, 0), 1));
    P.setBrush(Qt::NoBrush);
    P.drawRect(QRectF(0.5, 0.5, 31, 31));
    P.setFont(Sans(24));
    P.setPen(QColor(0, 0, 0));
    // The letter is drawn in black 2 pixels down and right, then in yellow at the origin, which
    // gives a shadowed letter.
    P.drawText(QRectF(2, 2, 32, 32), Qt::AlignCenter, "K");
    P.setPen(QColor(255, 255, 0));
    P.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, "K");
    // Painting ends before the conversion, so the conversion reads the finished image.
    P.end();
    // The classic sixteen-colour palette.
    const QList<QRgb> Palette = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    // Ordered dithering onto these sixteen colours makes the saved icon a palette image.
    return Img.convertToFormat(QImage::Format_Indexed8, Palette, Qt::OrderedDither);
}

// Rows of invented hexadecimal codes, faint, behind a console picture.
void CodeRain(QPainter& P, QColor Colour, uint32_t Seed) {
    TRandom Rnd(Seed);
    QFont Mono("DejaVu Sans Mono");
    Mono.setPixelSize(11);
    P.setFont(Mono);
    P.setPen(Colour);
    // One line every 15 pixels from y 14 to y 299 gives 20 lines. Lines with odd Y/15 start at x
    // -40 and the others at -10, so the columns are staggered and the left edge shows cut-off
    // codes.
    for (int Y = 14; Y < 300; Y += 15) {
        QString Line;
        for (int I = 0; I < 5; ++I) {
            // Next never exceeds 0xFFFFFF, so OR-ing in the top bit makes every eight-digit word
            // start with 80. A four-digit word follows it. Both are zero-padded and upper-cased.
            Line += QString("%1 %2   ")
                        .arg((Rnd.Next() & 0xFFFFFF) | 0x80000000u, 8, 16, QChar('0'))
                        .arg(Rnd.Next() & 0xFFFF, 4, 16, QChar('0'))
                        .toUpper();
        }
        P.drawText((Y / 15) % 2 ? -40 : -10, Y, Line);
    }
}

// Top and Bottom set the backdrop gradient, and Accent sets the code rain and the subtitle. Draw
// paints the console itself over the prepared backdrop.
struct TConsoleArt {
    const char* File;
    const char* Name;
    QColor Top, Bottom, Accent;
    std::function<void(QPainter&)> Draw;
};

// Draws Count vertical strokes 6 pixels apart, starting at (X, Y), each Length long.
void Vents(QPainter& P, qreal X, qreal Y, int Count, qreal Length, QColor C) {
    P.setPen(QPen(C, 2, Qt::SolidLine, Qt::RoundCap));
    for (int I = 0; I < Count; ++I)
        P.drawLine(QPointF(X + I * 6, Y), QPointF(X + I * 6, Y + Length));
}

// Coordinates are absolute in ConsolePicture's 500 x 300 frame. The shell spans x 190 to 320,
// centred near the spotlight's x of 255.
void DrawHandheld(QPainter& P) {
    const QColor Body(196, 200, 186), Dark(60, 64, 70);
    QPainterPath Shell;
    Shell.addRoundedRect(QRectF(190, 40, 130, 220), 10, 10);
    P.fillPath(Shell, Body);
    P.setPen(QPen(Body.darker(160), 2));
    P.drawPath(Shell);
    P.fillRect(QRectF(204, 56, 102, 84), QColor(90, 92, 110));
    P.fillRect(QRectF(220, 66, 70, 62), QColor(139, 172, 15));
    P.setPen(QColor(48, 98, 48));
    P.setFont(Sans(12));
    P.drawText(QRectF(220, 66, 70, 62), Qt::AlignCenter, "CODES\nREADY");
    // D-pad, A and B, start and select.
    P.fillRect(QRectF(206, 180, 36, 12), Dark);
    P.fillRect(QRectF(218, 168, 12, 36), Dark);
    P.setBrush(QColor(150, 30, 80));
    P.setPen(Qt::NoPen);
    P.drawEllipse(QPointF(290, 176), 10, 10);
    P.drawEllipse(QPointF(268, 190), 10, 10);
    P.setBrush(Dark);
    P.drawRoundedRect(QRectF(232, 222, 18, 6), 3, 3);
    P.drawRoundedRect(QRectF(258, 222, 18, 6), 3, 3);
    Vents(P, 284, 230, 4, 20, Body.darker(140));
}

void DrawCartridgeConsole(QPainter& P) {
    const QColor Body(52, 54, 62);
    QPainterPath Shell;
    Shell.addRoundedRect(QRectF(110, 130, 290, 110), 26, 26);
    P.fillPath(Shell, Body);
    P.setPen(QPen(Body.lighter(170), 2));
    P.drawPath(Shell);
    P.fillRect(QRectF(190, 108, 130, 34), Body.lighter(120));  // raised slot
    P.fillRect(QRectF(205, 114, 100, 8), QColor(20, 20, 24));
    P.setBrush(Body.lighter(140));
    P.setPen(Qt::NoPen);
    P.drawRoundedRect(QRectF(150, 150, 26, 12), 4, 4);  // power and reset
    P.drawRoundedRect(QRectF(334, 150, 26, 12), 4, 4);
    const QColor Ports[] = {QColor(220, 50, 50), QColor(50, 170, 70), QColor(60, 110, 230),
                            QColor(240, 200, 40)};
    for (int I = 0; I < 4; ++I) {
        P.setBrush(QColor(20, 20, 24));
        // There are four ports 52 pixels apart. Each has a coloured light above it, at the port's
        // centre 18 pixels in from its left edge.
        P.drawRoundedRect(QRectF(160 + I * 52, 204, 36, 20), 5, 5);
        P.setBrush(Ports[I]);
        P.drawEllipse(QPointF(178 + I * 52, 196), 3, 3);
    }
}

// OvalLid picks one of two layouts on the same shell. true gives a wide oval lid with a spindle at
// its centre and vents at the left. false gives a round lid at the left, two round buttons and
// vents at the right.
void DrawDiscConsole(QPainter& P, QColor Body, bool OvalLid) {
    QPainterPath Shell;
    Shell.addRoundedRect(QRectF(100, 110, 300, 140), 16, 16);
    P.fillPath(Shell, Body);
    P.setPen(QPen(Body.darker(170), 2));
    P.drawPath(Shell);
    P.setPen(QPen(Body.darker(130), 2));
    P.setBrush(Body.lighter(108));
    if (OvalLid)
        P.drawEllipse(QRectF(160, 118, 180, 96));
    else
        P.drawEllipse(QPointF(210, 170), 58, 52);
    P.setBrush(Body.darker(115));
    P.drawEllipse(OvalLid ? QPointF(250, 166) : QPointF(210, 170), 12, 12);
    P.setPen(Qt::NoPen);
    P.setBrush(Body.darker(150));
    for (int I = 0; I < 2; ++I) P.drawRoundedRect(QRectF(140 + I * 190, 226, 30, 14), 4, 4);
    P.setBrush(QColor(40, 200, 90));
    P.drawEllipse(QPointF(OvalLid ? 370 : 330, 134), 4, 4);
    if (!OvalLid) {
        P.setBrush(Body.darker(125));
        P.drawEllipse(QPointF(320, 180), 11, 11);
        P.drawEllipse(QPointF(352, 180), 11, 11);
    }
    Vents(P, OvalLid ? 120 : 280, 138, 6, 22, Body.darker(140));
}

// The layers are the gradient, the code rain at alpha 30, a white spotlight behind the console,
// the console, and then the name and subtitle. Seed changes only the code rain.
QImage ConsolePicture(const TConsoleArt& A, uint32_t Seed) {
    QImage Img = Canvas(500, 300);
    QPainter P(&Img);
    VerticalGradient(P, QRectF(0, 0, 500, 300), {{0, A.Top}, {1, A.Bottom}});
    QColor Rain = A.Accent;
    Rain.setAlpha(30);
    CodeRain(P, Rain, Seed);
    P.setRenderHint(QPainter::Antialiasing);
    QRadialGradient Spot(QPointF(255, 175), 190);
    Spot.setColorAt(0, QColor(255, 255, 255, 70));
    Spot.setColorAt(1, QColor(255, 255, 255, 0));
    P.fillRect(QRectF(0, 0, 500, 300), Spot);
    A.Draw(P);
    ShadowText(P, QRectF(14, 6, 480, 40), Qt::AlignLeft | Qt::AlignVCenter, A.Name, Sans(26),
               Qt::white);
    QFont Sub = Sans(12);
    Sub.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    ShadowText(P, QRectF(16, 36, 480, 20), Qt::AlignLeft | Qt::AlignVCenter, "CODE BROWSER", Sub,
               A.Accent.lighter(160));
    return Img;
}

QImage NewsBackground() {
    QImage Img = Canvas(500, 300);
    QPainter P(&Img);
    VerticalGradient(P, QRectF(0, 0, 500, 300),
                     {{0, QColor(16, 24, 70)}, {0.5, QColor(40, 20, 90)}, {1, QColor(10, 8, 30)}});
    Stars(P, QRect(0, 0, 500, 300), 120, 21);
    P.setRenderHint(QPainter::Antialiasing);
    // Newsprint columns fading into the background.
    for (int C = 0; C < 4; ++C)
        for (int Y = 70; Y < 240; Y += 7) {
            // Len varies from 61 to 90 in a fixed pattern of row and column, so the line ends are
            // ragged without using the generator.
            const int Len = 90 - ((Y * 7 + C * 13) % 30);
            P.fillRect(QRectF(24 + C * 118, Y, Len, 2), QColor(255, 255, 255, 22));
        }
    Title(P, "NEWS & INFO", Sans(34), QPointF(250, 44), QColor(255, 240, 180), QColor(255, 140, 60),
          QColor(50, 10, 40), 4);
    QFont Sub = Sans(11);
    Sub.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    ShadowText(P, QRectF(0, 281, 500, 18), Qt::AlignCenter, "KELVARA CODE CLUB BULLETIN", Sub,
               QColor(150, 240, 255));
    return Img;
}

// Smaller than the other pictures. The logo is 40 px high, centred on x 138, and a rule runs under
// it at y 52.
QImage AboutBackground() {
    QImage Img = Canvas(277, 216);
    QPainter P(&Img);
    VerticalGradient(P, QRectF(0, 0, 277, 216),
                     {{0, QColor(30, 10, 60)}, {0.35, QColor(12, 8, 40)}, {1, QColor(4, 4, 14)}});
    Stars(P, QRect(0, 0, 277, 216), 90, 33);
    P.setRenderHint(QPainter::Antialiasing);
    QRadialGradient Glow(QPointF(138, 30), 120);
    Glow.setColorAt(0, QColor(255, 110, 200, 110));
    Glow.setColorAt(1, QColor(255, 110, 200, 0));
    P.fillRect(QRectF(0, 0, 277, 216), Glow);
    Logo(P, 40, QPointF(138, 42));
    P.setPen(QPen(QColor(255, 150, 230, 180), 1));
    P.drawLine(QPointF(30, 52), QPointF(247, 52));
    return Img;
}

}  // namespace

int main(int argc, char** argv) {
    // The application object is created before any font or text drawing. With the offscreen
    // platform it needs no display.
    QGuiApplication App(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    OutDir = QString::fromLocal8Bit(argv[1]);
    // The folder is created if it is missing. If that fails, the first Save reports its write
    // error and exits.
    QDir().mkpath(OutDir);

    // Main is drawn once and kept, because every button picture is cut from it.
    const QImage Main = MainBackground();
    Save(Main, "main.png");
    for (const TButtonArt& B : Buttons) Save(ButtonBitmap(Main, B), B.File);
    Save(Icon(), "icon.png");

    const TConsoleArt Consoles[] = {
        {"console_gb.png", "Nintendo GameBoy", QColor(15, 56, 15), QColor(48, 98, 48),
         QColor(155, 188, 15), DrawHandheld},
        {"console_n64.png", "Nintendo 64", QColor(90, 16, 20), QColor(20, 20, 40),
         QColor(240, 200, 40), DrawCartridgeConsole},
        {"console_psx.png", "Sony Playstation", QColor(30, 30, 90), QColor(10, 10, 30),
         QColor(120, 160, 255),
         [](QPainter& P) { DrawDiscConsole(P, QColor(190, 190, 196), false); }},
        {"console_sat.png", "Sega Saturn", QColor(20, 30, 50), QColor(6, 8, 14),
         QColor(90, 170, 255), [](QPainter& P) { DrawDiscConsole(P, QColor(70, 72, 80), true); }},
    };
    // Seeds run from 100 to 103 in table order, so reordering the table changes which code rain
    // each picture gets.
    uint32_t Seed = 100;
    for (const TConsoleArt& A : Consoles) Save(ConsolePicture(A, Seed++), A.File);

    Save(NewsBackground(), "news.png");
    Save(AboutBackground(), "about.png");
    return 0;
}
