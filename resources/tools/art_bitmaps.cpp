// Writes each of the program's PNG pictures as a BMP for the program's resources, at build time.
// A BMP is read without inflating anything, which takes a tenth off the program's start; the
// PNGs stay the pictures' source. Fails unless every BMP reads back pixel for pixel as its PNG.
// usage: kv_art_bitmaps OUTPUT-FOLDER PICTURE.png...  writes OUTPUT-FOLDER/PICTURE.bmp
#include <QFileInfo>
#include <QImage>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER PICTURE.png...\n", argv[0]);
        return 2;
    }
    const QString Folder = QString::fromLocal8Bit(argv[1]);
    for (int I = 2; I < argc; ++I) {
        const QString Png = QString::fromLocal8Bit(argv[I]);
        const QString Bmp = Folder + "/" + QFileInfo(Png).completeBaseName() + ".bmp";
        const QImage Picture(Png);
        if (Picture.isNull() || Picture.hasAlphaChannel() || !Picture.save(Bmp, "BMP")) {
            std::fprintf(stderr, "%s: cannot make %s from %s\n", argv[0], qPrintable(Bmp), argv[I]);
            return 1;
        }
        const QImage Back(Bmp);
        if (Back.convertToFormat(QImage::Format_RGB32) !=
            Picture.convertToFormat(QImage::Format_RGB32)) {
            std::fprintf(stderr, "%s: %s does not read back as %s\n", argv[0], qPrintable(Bmp),
                         argv[I]);
            return 1;
        }
    }
    return 0;
}
