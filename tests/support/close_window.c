/* close_window "<exact title>": asks the window of that title on $DISPLAY to close, as a
 * window manager would: a WM_DELETE_WINDOW ClientMessage of type WM_PROTOCOLS. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <string.h>

/* Tries the older WM_NAME property first and reads _NET_WM_NAME only when that gives no match, so
   a window passes if either one equals the title byte for byte. */
static int hasTitle(Display* dpy, Window w, const char* title) {
    char* name = NULL;
    int same = XFetchName(dpy, w, &name) && name != NULL && strcmp(name, title) == 0;
    XFree(name);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* value = NULL;
    /* The length 1024 counts 32-bit units, so at most 4096 bytes of the title are fetched. */
    if (!same &&
        XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(dpy, "UTF8_STRING", False), &type, &format, &count, &after,
                           &value) == Success &&
        value != NULL) {
        /* The lengths must agree before memcmp runs, so a title that merely begins with the wanted
           text does not match. */
        same = format == 8 && strlen(title) == count && memcmp(value, title, count) == 0;
    }
    XFree(value);
    return same;
}

/* Depth first from the root, so that a window reparented by a window manager is found too. */
static Window findWindow(Display* dpy, Window at, const char* title) {
    if (hasTitle(dpy, at, title)) {
        return at;
    }
    Window root, parent, *children = NULL, found = None;
    unsigned int count = 0;
    if (XQueryTree(dpy, at, &root, &parent, &children, &count)) {
        /* XQueryTree lists children from bottom to top of the stack, so among siblings with the
           same title the lowest wins; the search stops there. */
        for (unsigned int i = 0; i < count && found == None; ++i) {
            found = findWindow(dpy, children[i], title);
        }
    }
    XFree(children);
    return found;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: close_window \"<exact window title>\"\n");
        return 2;
    }
    Display* dpy = XOpenDisplay(NULL);
    if (dpy == NULL) {
        fprintf(stderr, "close_window: cannot open the display named by DISPLAY\n");
        return 1;
    }
    Window w = findWindow(dpy, DefaultRootWindow(dpy), argv[1]);
    if (w == None) {
        fprintf(stderr, "close_window: no window titled \"%s\"\n", argv[1]);
        XCloseDisplay(dpy);
        return 1;
    }
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    /* Format 32 makes Xlib send the data as longs, which is why the atom and the time go in
       data.l. */
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = (long)XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    ev.xclient.data.l[1] = CurrentTime;
    /* With an empty event mask the server delivers the event to the client that created the
       window. */
    XSendEvent(dpy, w, False, NoEventMask, &ev);
    /* Waits until the server has processed the request; status 0 therefore means the message was
       sent, not that the window has closed. */
    XSync(dpy, False);
    XCloseDisplay(dpy);
    return 0;
}
