/* Prints "blank" when the X cursor shown at the pointer's position is fully transparent, else
 * "visible"; exit status 2 when the display or the XFixes extension is unavailable. */
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>

int main(void) {
    Display *display = XOpenDisplay(NULL);
    int event, error;
    if (!display || !XFixesQueryExtension(display, &event, &error))
        return 2;
    XFixesCursorImage *cursor = XFixesGetCursorImage(display);
    if (!cursor)
        return 2;
    int visible = 0;
    for (int i = 0; i < cursor->width * cursor->height; ++i)
        if ((cursor->pixels[i] >> 24) & 0xff)
            visible = 1;
    printf("%s %dx%d\n", visible ? "visible" : "blank", cursor->width, cursor->height);
    XFree(cursor);
    XCloseDisplay(display);
    return 0;
}
