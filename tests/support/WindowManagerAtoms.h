#pragma once

// Lets the framework open windows under a bare X server (Xvfb, no window manager).
#include <juce_core/juce_core.h>

namespace testsupport
{
// With no window manager running, nobody has created the EWMH atoms that the framework
// looks up without creating, and its first window fails with BadAtom. This interns them
// on a connection of its own, opened before the framework's and held until after it, so
// the server cannot reset in between and drop them. libX11 is loaded the way the
// framework loads it, keeping Xlib's macros out of this file.
class WindowManagerAtoms
{
public:
    WindowManagerAtoms()
    {
        if (! x11.open ("libX11.so.6"))
            return;
        auto openDisplay = reinterpret_cast<void* (*) (const char*)> (x11.getFunction ("XOpenDisplay"));
        auto internAtom = reinterpret_cast<unsigned long (*) (void*, const char*, int)> (
            x11.getFunction ("XInternAtom"));
        if (openDisplay == nullptr || internAtom == nullptr || (display = openDisplay (nullptr)) == nullptr)
            return;
        for (const auto* name : { "WM_PROTOCOLS",
                                  "WM_TAKE_FOCUS",
                                  "WM_DELETE_WINDOW",
                                  "WM_CHANGE_STATE",
                                  "WM_STATE",
                                  "_NET_WM_PING",
                                  "_NET_WM_WINDOW_TYPE",
                                  "_NET_WM_WINDOW_TYPE_NORMAL",
                                  "_NET_WM_WINDOW_TYPE_COMBO",
                                  "_NET_WM_STATE",
                                  "_NET_WM_STATE_HIDDEN",
                                  "_NET_WM_STATE_FULLSCREEN",
                                  "_NET_FRAME_EXTENTS",
                                  "_NET_WM_ALLOWED_ACTIONS",
                                  "_NET_WM_MOVERESIZE",
                                  "_NET_WORKAREA",
                                  "_MOTIF_WM_HINTS",
                                  "_WIN_HINTS",
                                  "KWM_WIN_DECORATION",
                                  "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE" })
            internAtom (display, name, 0);
    }

    ~WindowManagerAtoms()
    {
        if (display != nullptr)
            if (auto closeDisplay = reinterpret_cast<int (*) (void*)> (x11.getFunction ("XCloseDisplay")))
                closeDisplay (display);
    }

private:
    juce::DynamicLibrary x11;
    void* display = nullptr;
};
} // namespace testsupport
