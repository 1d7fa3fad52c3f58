/* Start-up clock of bench/startup.sh: starts a program and prints the milliseconds until a
 * visible top-level window of the given title shows a pixel of the given colour inside the
 * given area (window coordinates). It looks every millisecond through one open connection
 * to the X server, once the window is mapped: a look costs some 0.1 ms, where starting xdotool and ImageMagick for each
 * look cost 30 ms or more and rounded every start up to the next look.
 *   paint-watch TITLE WxH+X+Y RRGGBB PROGRAM [ARG...]
 * Exit status 0 when the colour showed, 1 when 15 seconds (or PAINT_WATCH_SECONDS) passed
 * without it. The program is ended either way. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double NowMs(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

/* A window can go away or be unmapped between two calls; such errors only mean "not yet". */
static int IgnoreError(Display *display, XErrorEvent *error) {
  (void)display;
  (void)error;
  return 0;
}

static int HasTitle(Display *display, Window window, const char *title) {
  char *name = NULL;
  int matches = 0;
  if (XFetchName(display, window, &name) && name) {
    matches = strcmp(name, title) == 0;
    XFree(name);
  }
  return matches;
}

static int ShowsColour(Display *display, Window window, int x, int y, unsigned width,
                       unsigned height, unsigned long colour) {
  XImage *image = XGetImage(display, window, x, y, width, height, AllPlanes, ZPixmap);
  if (!image) return 0;
  int shows = 0;
  for (unsigned row = 0; row < height && !shows; row++)
    for (unsigned column = 0; column < width && !shows; column++)
      shows = (XGetPixel(image, column, row) & 0xFFFFFF) == colour;
  XDestroyImage(image);
  return shows;
}

int main(int argc, char **argv) {
  unsigned width, height;
  int x, y;
  if (argc < 5 || sscanf(argv[2], "%ux%u+%d+%d", &width, &height, &x, &y) != 4) {
    fprintf(stderr, "usage: paint-watch TITLE WxH+X+Y RRGGBB PROGRAM [ARG...]\n");
    return 2;
  }
  unsigned long colour = strtoul(argv[3], NULL, 16);
  Display *display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "paint-watch: no X display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreError);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  double begin = NowMs();
  pid_t program = fork();
  if (program == 0) {
    execvp(argv[4], argv + 4);
    _exit(127);
  }
  Window window = 0;
  int shown = 0;
  const struct timespec pause = {0, 1000000};
  const char *limitText = getenv("PAINT_WATCH_SECONDS");
  const double limitMs = (limitText ? atof(limitText) : 15) * 1000;
  while (!shown && NowMs() - begin < limitMs) {
    /* The window is found from the root's map events, not by walking the window tree at
     * each look: that costs two round trips per window, and Wine makes many (list boxes of
     * comboboxes, tooltips). A title set after its window was mapped is caught by
     * PropertyNotify on the windows mapped, which are few. */
    while (!window && XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify) {
        XSelectInput(display, event.xmap.window, PropertyChangeMask);
        if (HasTitle(display, event.xmap.window, argv[1])) window = event.xmap.window;
      } else if (event.type == PropertyNotify && event.xproperty.atom == XA_WM_NAME &&
                 HasTitle(display, event.xproperty.window, argv[1])) {
        window = event.xproperty.window;
      }
    }
    if (window) shown = ShowsColour(display, window, x, y, width, height, colour);
    if (!shown) nanosleep(&pause, NULL);
  }
  double end = NowMs();
  kill(program, SIGTERM);
  waitpid(program, NULL, 0);
  XCloseDisplay(display);
  if (!shown) {
    fprintf(stderr, "paint-watch: \"%s\" showed no #%06lx in %s\n", argv[1], colour, argv[2]);
    return 1;
  }
  printf("%.0f\n", end - begin);
  return 0;
}
