#include "app/windows/Backdrop.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVariant>

namespace {

constexpr const char* OriginalProperty = "KvBackdropOriginal";
constexpr const char* SeedProperty = "KvBackdropSeed";

// Where each segment's start lands at the extent Now: fixed segments keep their length, the
// stretching ones share what the axis gained in proportion to their lengths.
std::vector<int> Placed(const TBackdropAxis& Axis, int First, int Now) {
    int Stretching = 0;
    for (size_t I = 0; I < Axis.Ends.size(); ++I)
        if (Axis.Stretches[I]) Stretching += Axis.Ends[I] - (I == 0 ? 0 : Axis.Ends[I - 1]);
    std::vector<int> Starts{0};
    const int Gained = Now - First;
    int Given = 0, Seen = 0;
    for (size_t I = 0; I < Axis.Ends.size(); ++I) {
        const int Length = Axis.Ends[I] - (I == 0 ? 0 : Axis.Ends[I - 1]);
        int Extra = 0;
        if (Axis.Stretches[I] && Stretching > 0) {
            Seen += Length;
            // The last stretching segment takes what rounding left over.
            Extra = (Seen == Stretching ? Gained : Gained * Seen / Stretching) - Given;
            Given += Extra;
        }
        Starts.push_back(Starts.back() + Length + Extra);
    }
    return Starts;
}

std::vector<int> Starts(const TBackdropAxis& Axis) {
    std::vector<int> Result{0};
    Result.insert(Result.end(), Axis.Ends.begin(), Axis.Ends.end());
    return Result;
}

}  // namespace

void FitBackdrop(QLabel& Picture, QSize First, const TBackdropAxis& Columns,
                 const TBackdropAxis& Rows) {
    if (!Picture.property(OriginalProperty).isValid())
        Picture.setProperty(OriginalProperty, QVariant::fromValue(Picture.pixmap()));
    const QPixmap Original = Picture.property(OriginalProperty).value<QPixmap>();
    const QSize Now = Picture.size();
    // Grown along either axis, the titles keep their size; the first size, or less, is the
    // picture stretched whole.
    if (Original.isNull() || First.isEmpty() || Now == First || Now.width() < First.width() ||
        Now.height() < First.height() || Columns.Ends.empty() || Rows.Ends.empty()) {
        if (Picture.hasScaledContents() && Picture.pixmap().cacheKey() == Original.cacheKey())
            return;
        Picture.setPixmap(Original);
        Picture.setScaledContents(true);
        return;
    }
    // The picture as the first size shows it, then cut and put together at the new size.
    // The picture as the first size shows it is made once, not at every step of a drag.
    QPixmap Seed = Picture.property(SeedProperty).value<QPixmap>();
    if (Seed.size() != First) {
        Seed = Original.scaled(First, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        Picture.setProperty(SeedProperty, QVariant::fromValue(Seed));
    }
    const std::vector<int> FromX = Starts(Columns), FromY = Starts(Rows);
    const std::vector<int> ToX = Placed(Columns, First.width(), Now.width());
    const std::vector<int> ToY = Placed(Rows, First.height(), Now.height());
    QPixmap Grown(Now);
    Grown.fill(Qt::black);
    {
        QPainter Painter(&Grown);
        Painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (size_t X = 0; X + 1 < FromX.size(); ++X)
            for (size_t Y = 0; Y + 1 < FromY.size(); ++Y)
                Painter.drawPixmap(QRect(QPoint(ToX[X], ToY[Y]), QPoint(ToX[X + 1] - 1, ToY[Y + 1] - 1)),
                                   Seed,
                                   QRect(QPoint(FromX[X], FromY[Y]),
                                         QPoint(FromX[X + 1] - 1, FromY[Y + 1] - 1)));
    }
    Picture.setScaledContents(false);
    Picture.setPixmap(Grown);
}
