/*
 * Loads the X11 client library at run time, opens a display connection and asks for each listed
 * atom with creation allowed, then keeps that connection until TearDown closes it and unloads the
 * library. If any step fails, SetUp returns early and leaves the environment doing nothing.
 */
#include "WindowManagerAtoms.h"

#include <dlfcn.h>

void WindowManagerAtoms::SetUp()
{
    library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
        return;

    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    const auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (library, "XOpenDisplay"));
    const auto internAtom = reinterpret_cast<InternAtom> (dlsym (library, "XInternAtom"));
    closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (library, "XCloseDisplay"));

    if (openDisplay == nullptr || internAtom == nullptr || closeDisplay == nullptr)
        return;

    display = openDisplay (nullptr);

    if (display == nullptr)
        return;

    // The last argument 0 means only-if-exists is false, so the server creates each atom that is
    // missing.
    for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                              "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO", "_MOTIF_WM_HINTS",
                              "_NET_WM_ALLOWED_ACTIONS", "_NET_FRAME_EXTENTS", "_NET_WORKAREA" })
        internAtom (display, name, 0);
}

void WindowManagerAtoms::TearDown()
{
    // display is only non-null after closeDisplay has been found, so the call has a target.
    if (display != nullptr)
        closeDisplay (display);

    if (library != nullptr)
        dlclose (library);
}
