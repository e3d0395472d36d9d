// usage: screen-grab OUT.png [WINDOW-ID]
//   Saves the screen of $DISPLAY, or the window with the given X id
//   (xdotool search ...), as PNG.

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv)
{
    // Only X has windows of other programs to grab.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: screen-grab OUT.png [WINDOW-ID]\n");
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    const WId window = argc > 2 ? WId(QByteArray(argv[2]).toULongLong(nullptr, 0)) : 0;
    const QPixmap picture = screen ? screen->grabWindow(window) : QPixmap();
    if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "screen-grab: nothing saved\n");
        return 1;
    }
    return 0;
}
