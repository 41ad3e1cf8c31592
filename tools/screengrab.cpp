// screengrab X Y WIDTH HEIGHT COLS ROWS INTERVAL_MS: samples that area of the X screen every
// INTERVAL_MS until killed and prints one line per sample: the CLOCK_MONOTONIC time in milliseconds
// and the area averaged down to COLS x ROWS grey levels, in hexadecimal. The soak test reads it to see
// what the output window shows, far more often than a screenshot tool could.
//
// screengrab --png FILE X Y WIDTH HEIGHT: writes that area of the X screen once, as a PNG file, at
// its full resolution; the software centre's screenshots are made with it.

#include "tools/fingerprint.h"

#include <QImage>
#include <QString>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// While a monitor is unplugged the area may lie outside the screen; such a sample is skipped
// instead of ending the program, which is what Xlib does by default.
int ignoreError(Display *, XErrorEvent *) {
    return 0;
}

// The X display, with ignoreError as its error handler; null, said on stderr, when it cannot be opened.
Display *openDisplay() {
    Display *display = XOpenDisplay(nullptr);
    if (display)
        XSetErrorHandler(ignoreError);
    else
        std::fprintf(stderr, "screengrab: cannot open the display\n");
    return display;
}

long long monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// 0xRRGGBB of a pixel, fast for the usual 32-bit true-colour image.
unsigned long pixelAt(const XImage *image, int px, int py) {
    if (image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
        image->blue_mask == 0xff)
        return reinterpret_cast<const unsigned int *>(image->data + py * image->bytes_per_line)[px];
    return XGetPixel(const_cast<XImage *>(image), px, py);
}

int writePng(const char *file, int x, int y, int width, int height) {
    if (width < 1 || height < 1)
        return 1;
    Display *display = openDisplay();
    if (!display)
        return 1;
    XImage *image = XGetImage(display, DefaultRootWindow(display), x, y, unsigned(width), unsigned(height),
                              AllPlanes, ZPixmap);
    if (!image) {
        std::fprintf(stderr, "screengrab: the area is not on the screen\n");
        XCloseDisplay(display);
        return 1;
    }
    QImage picture(width, height, QImage::Format_RGB32);
    for (int py = 0; py < height; ++py) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(py));
        for (int px = 0; px < width; ++px)
            line[px] = QRgb(0xff000000UL | pixelAt(image, px, py));
    }
    XDestroyImage(image);
    XCloseDisplay(display);
    if (!picture.save(QString::fromLocal8Bit(file), "PNG")) {
        std::fprintf(stderr, "screengrab: cannot write %s\n", file);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 7 && std::string(argv[1]) == "--png")
        return writePng(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                        std::atoi(argv[6]));
    if (argc != 8) {
        std::fprintf(stderr, "usage: screengrab X Y WIDTH HEIGHT COLS ROWS INTERVAL_MS\n"
                             "       screengrab --png FILE X Y WIDTH HEIGHT\n");
        return 1;
    }
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
    const int width = std::atoi(argv[3]), height = std::atoi(argv[4]);
    const int cols = std::atoi(argv[5]), rows = std::atoi(argv[6]);
    const int interval = std::atoi(argv[7]);
    if (width < cols || height < rows || cols < 1 || rows < 1 || interval < 0)
        return 1;
    Display *display = openDisplay();
    if (!display)
        return 1;
    const Window root = DefaultRootWindow(display);
    for (;;) {
        const long long at = monotonicMs();
        XImage *image = XGetImage(display, root, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        if (!image) {
            const timespec pause{0, long(std::max(interval, 10)) * 1000000L};
            nanosleep(&pause, nullptr);
            continue;
        }
        const std::string picture = fingerprint::make(width, height, cols, rows,
                                                      [&](int px, int py) { return pixelAt(image, px, py); });
        XDestroyImage(image);
        std::printf("%lld %s\n", at, picture.c_str());
        std::fflush(stdout);
        const long long spent = monotonicMs() - at;
        if (spent < interval) {
            const timespec pause{0, long(interval - spent) * 1000000L};
            nanosleep(&pause, nullptr);
        }
    }
}
