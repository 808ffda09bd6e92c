// Prints the program's fonts as a fresh process resolves them: the face, size and cell of each,
// and a checksum of a line drawn in it. The mode says how the start loads the fonts:
//   plain            Qt alone, at the first text
//   warm-up          the warm-up, waited for as soon as the application is up (mostly while it
//                    still loads)
//   warm-up-unused   the warm-up, waited for before there is an application, so that Qt's
//                    database is left to the first text
#include "window/FontWarmUp.h"
#include "window/Fonts.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

void printFont(const char* name, const QFont& font) {
    QImage line(240, 40, QImage::Format_ARGB32_Premultiplied);
    line.fill(Qt::white);
    {
        QPainter painter(&line);
        painter.setFont(font);
        painter.drawText(line.rect(), Qt::AlignCenter, QString::fromUtf8("Log in Ågy 登录 ☺"));
    }
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(line.constBits(), line.sizeInBytes()), QCryptographicHash::Sha1);
    const QFontInfo info(font);
    std::printf("%s: %s %s %dpx cell %d %s\n", name, qPrintable(info.family()),
                qPrintable(info.styleName()), info.pixelSize(), QFontMetrics(font).height(),
                digest.toHex().constData());
}

} // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "plain";
    std::unique_ptr<FontWarmUp> warmUp;
    if (std::strcmp(mode, "plain") != 0)
        warmUp = std::make_unique<FontWarmUp>();
    if (std::strcmp(mode, "warm-up-unused") == 0)
        waitForFonts();
    QApplication application(argc, argv);
    if (warmUp) {
        warmUp->applicationIsUp();
        waitForFonts();
    }
    printFont("desktop", QFont());
    for (int height : {10, 13, 16, 20, 24}) {
        for (bool bold : {false, true}) {
            const std::string name = std::to_string(height) + (bold ? " bold" : "");
            printFont(name.c_str(), makeFont({height, bold, false}));
        }
    }
    return 0;
}
