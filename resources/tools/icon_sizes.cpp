// Makes the icon theme's sizes of the program's icon from its one picture, at build time, so that
// the installed sizes can never drift from the picture the windows show.
// usage: kv_icon_sizes PICTURE OUTPUT-FOLDER NAME SIZE...  writes OUTPUT-FOLDER/NxN/apps/NAME.png
#include <QDir>
#include <QImage>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s PICTURE OUTPUT-FOLDER NAME SIZE...\n", argv[0]);
        return 2;
    }
    const QImage Picture =
        QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32);
    if (Picture.isNull() || Picture.width() != Picture.height()) {
        std::fprintf(stderr, "%s: no square picture in %s\n", argv[0], argv[1]);
        return 1;
    }
    const int Side = Picture.width();
    for (int I = 4; I < argc; ++I) {
        const int Size = std::atoi(argv[I]);
        if (Size <= 0) {
            std::fprintf(stderr, "%s: bad size %s\n", argv[0], argv[I]);
            return 2;
        }
        // The picture is pixel art: whole multiples of it, with each pixel copied, stay sharp.
        // A size between two multiples is smoothed down from the larger one, and a smaller size
        // from the picture itself.
        const int Multiple = (Size + Side - 1) / Side;
        QImage Icon = Picture.scaled(Side * Multiple, Side * Multiple, Qt::IgnoreAspectRatio,
                                     Qt::FastTransformation);
        if (Icon.width() != Size)
            Icon = Icon.scaled(Size, Size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QString Folder =
            QString("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(Size);
        const QString File = Folder + "/" + QString::fromLocal8Bit(argv[3]) + ".png";
        if (!QDir().mkpath(Folder) || !Icon.save(File, "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(File));
            return 1;
        }
    }
    return 0;
}
