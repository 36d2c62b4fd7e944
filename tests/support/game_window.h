#pragma once

// The real program's window on the test's own X server (tests labelled `ui`
// that start the program), read pixel by pixel through Xlib and played with
// xdotool (XTEST input, as a user makes it).  The test program links X11.

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>
#include <sys/types.h>

#include "screen_marks.h"
#include "xdotool.h"

namespace game_window {

using screen_marks::Mark;
using screen_marks::Rgb;

// How long a screen may take to show after the input that opens it.
constexpr auto kShowTimeout = std::chrono::seconds(90);

class GameWindow {
public:
    GameWindow() : display(XOpenDisplay(nullptr)) {}
    ~GameWindow()
    {
        if (display) XCloseDisplay(display);
    }
    GameWindow(const GameWindow &) = delete;
    GameWindow &operator=(const GameWindow &) = delete;

    // Finds the visible window of the process, focused.
    bool Find(pid_t pid)
    {
        id = Xdotool("search --sync --onlyvisible --pid " + std::to_string(pid));
        if (id.empty()) return false;
        Xdotool("windowfocus --sync " + id);
        return display != nullptr;
    }

    Rgb Pixel(int x, int y) const
    {
        XImage *image = XGetImage(display, Id(), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return {-1, -1, -1};
        const unsigned long p = XGetPixel(image, 0, 0);
        const Rgb c = {int((p & image->red_mask) >> 16), int((p & image->green_mask) >> 8), int(p & image->blue_mask)};
        XDestroyImage(image);
        return c;
    }

    // Waits until the mark shows (or, with `is` false, until it is gone).
    ::testing::AssertionResult WaitFor(const Mark &mark, bool is = true,
                                       std::chrono::seconds timeout = kShowTimeout) const
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        Rgb got = Pixel(mark.x, mark.y);
        while (screen_marks::Near(got, mark.colour) != is) {
            if (std::chrono::steady_clock::now() > end) {
                return ::testing::AssertionFailure() << "(" << mark.x << ", " << mark.y << ") stays "
                                                     << screen_marks::Str(got) << (is ? ", not " : ", still ")
                                                     << screen_marks::Str(mark.colour);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            got = Pixel(mark.x, mark.y);
        }
        return ::testing::AssertionSuccess();
    }

    // xdotool's --sync waits for the pointer to move, so a move to where it
    // already rests would sit out xdotool's own timeout (15 s): skipped.
    void MoveTo(int x, int y) const
    {
        if (PointerAt(x, y)) return;
        Xdotool("mousemove --sync --window " + id + " " + std::to_string(x) + " " + std::to_string(y));
    }

    // The game takes hover from its frames and a click acts on what is
    // hovered: the pointer rests on the spot for a few of them first.
    void Click(int x, int y) const
    {
        MoveTo(x - 1, y);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        MoveTo(x, y);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        Xdotool("click 1");
    }

    // Presses at (x, y) once the window shows that the game sees the pointer
    // there: the spot's surroundings change from their settled look with the
    // pointer elsewhere (a button lights up).  The game takes hover from
    // pointer motion in its frames, so the pointer moves by a pixel again
    // while no change shows.
    ::testing::AssertionResult PressWhenHovered(int x, int y,
                                                std::chrono::seconds timeout = kShowTimeout) const
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        const auto late = [&end] { return std::chrono::steady_clock::now() > end; };
        std::vector<unsigned long> away = Patch(x, y), now;
        while ((now = Patch(x, y)) != away) {
            if (late()) return ::testing::AssertionFailure() << "(" << x << ", " << y << ") never settles";
            away = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        for (int step = 0; Patch(x, y) == away; ++step) {
            if (late()) {
                return ::testing::AssertionFailure() << "the window shows no hover at (" << x << ", " << y << ")";
            }
            MoveTo(x - step % 2, y);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        MoveTo(x, y);
        Xdotool("click 1");
        return ::testing::AssertionSuccess();
    }

    // Click, again while the mark does not come to show (or, with `is`
    // false, to go): a press that came before the game's frame saw the
    // pointer there did nothing.
    ::testing::AssertionResult ClickUntil(int x, int y, const Mark &mark, bool is) const
    {
        ::testing::AssertionResult shown = ::testing::AssertionFailure();
        for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
            Click(x, y);
            shown = WaitFor(mark, is, kShowTimeout / 3);
        }
        return shown;
    }

    void Key(const std::string &key) const { Xdotool("key " + key); }

    // What the close button of a window manager sends: a WM_DELETE_WINDOW
    // message of the WM_PROTOCOLS kind (the test's server has no window
    // manager to send it).
    bool Close() const
    {
        if (!display || id.empty()) return false;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = Id();
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        const Status sent = XSendEvent(display, Id(), False, NoEventMask, &event);
        XFlush(display);
        return sent != 0;
    }

private:
    // The window's pixels in a small box about (x, y): enough of a button to
    // see it light up, little enough to stay inside it.
    std::vector<unsigned long> Patch(int x, int y) const
    {
        constexpr int kHalfW = 20, kHalfH = 5;
        std::vector<unsigned long> pixels;
        XImage *image = XGetImage(display, Id(), x - kHalfW, y - kHalfH, 2 * kHalfW + 1, 2 * kHalfH + 1, AllPlanes,
                                  ZPixmap);
        if (!image) return pixels;
        for (int row = 0; row <= 2 * kHalfH; ++row) {
            for (int col = 0; col <= 2 * kHalfW; ++col) pixels.push_back(XGetPixel(image, col, row));
        }
        XDestroyImage(image);
        return pixels;
    }

    bool PointerAt(int x, int y) const
    {
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, winX = 0, winY = 0;
        unsigned int mask = 0;
        return display && XQueryPointer(display, Id(), &root, &child, &rootX, &rootY, &winX, &winY, &mask) &&
               winX == x && winY == y;
    }

    Window Id() const { return std::strtoul(id.c_str(), nullptr, 10); }

    Display *display;
    std::string id;
};

}  // namespace game_window
