// Input given through an X server's XTEST extension, on a connection of its own, as a user's
// pointer and keys would give it, and what the window with the keyboard focus is (a dialog, its
// title). libX11 and libXtst are opened at run time; they come with x11-utils and pulseaudio.
// XSync returns once the server has queued the events for the program. Header-only: the
// acceptance tests and the process tests are separate executables.
#pragma once

#include <dlfcn.h>
#include <string>
#include <vector>

#include <QPoint>

class XInput {
public:
    // display: as DISPLAY names it; null: this process's DISPLAY.
    explicit XInput(const char* display = nullptr)
    {
        x11_ = dlopen("libX11.so.6", RTLD_NOW);
        xtst_ = dlopen("libXtst.so.6", RTLD_NOW);
        if (x11_ == nullptr || xtst_ == nullptr)
            return;
        open_ = reinterpret_cast<OpenFn>(dlsym(x11_, "XOpenDisplay"));
        close_ = reinterpret_cast<CloseFn>(dlsym(x11_, "XCloseDisplay"));
        sync_ = reinterpret_cast<SyncFn>(dlsym(x11_, "XSync"));
        focus_ = reinterpret_cast<FocusFn>(dlsym(x11_, "XGetInputFocus"));
        transient_ = reinterpret_cast<TransientFn>(dlsym(x11_, "XGetTransientForHint"));
        keysym_ = reinterpret_cast<KeysymFn>(dlsym(x11_, "XStringToKeysym"));
        keycode_ = reinterpret_cast<KeycodeFn>(dlsym(x11_, "XKeysymToKeycode"));
        connection_ = reinterpret_cast<ConnectionFn>(dlsym(x11_, "XConnectionNumber"));
        atom_ = reinterpret_cast<AtomFn>(dlsym(x11_, "XInternAtom"));
        property_ = reinterpret_cast<PropertyFn>(dlsym(x11_, "XGetWindowProperty"));
        free_ = reinterpret_cast<FreeFn>(dlsym(x11_, "XFree"));
        motion_ = reinterpret_cast<MotionFn>(dlsym(xtst_, "XTestFakeMotionEvent"));
        button_ = reinterpret_cast<ButtonFn>(dlsym(xtst_, "XTestFakeButtonEvent"));
        key_ = reinterpret_cast<KeyFn>(dlsym(xtst_, "XTestFakeKeyEvent"));
        if (open_ && close_ && sync_ && focus_ && transient_ && keysym_ && keycode_ &&
            connection_ && atom_ && property_ && free_ && motion_ && button_ && key_)
            display_ = open_(display);
    }
    ~XInput()
    {
        if (display_ != nullptr)
            close_(display_);
        for (void* lib : {xtst_, x11_})
            if (lib != nullptr)
                dlclose(lib);
    }
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;

    bool ok() const { return display_ != nullptr; }
    // The socket of this connection to the X server.
    int Connection() const { return connection_(display_); }
    // Left clicks at global positions, in order.
    void Click(const std::vector<QPoint>& at)
    {
        for (const QPoint& p : at) {
            motion_(display_, -1, p.x(), p.y(), 0);
            button_(display_, 1, 1, 0);
            button_(display_, 1, 0, 0);
        }
        sync_(display_, 0);
    }
    // One press and release of the key a keysym name ("Return", "space") names, into the window
    // that has the keyboard focus.
    void Key(const char* keysymName)
    {
        const unsigned code = keycode_(display_, keysym_(keysymName));
        key_(display_, code, 1, 0);
        key_(display_, code, 0, 0);
        sync_(display_, 0);
    }
    // Whether the window with the keyboard focus is a dialog: a window that names the window it
    // belongs to (WM_TRANSIENT_FOR), as Qt's dialogs with a parent do.
    bool DialogHasFocus()
    {
        unsigned long focused = 0, owner = 0;
        int revert = 0;
        focus_(display_, &focused, &revert);
        // None (0) and PointerRoot (1) are no windows.
        return focused > 1 && transient_(display_, focused, &owner) != 0 && owner != 0;
    }

    // The title (_NET_WM_NAME, UTF-8) of the window with the keyboard focus; empty when none
    // has a title.
    std::string FocusedTitle()
    {
        unsigned long focused = 0, type = 0, items = 0, after = 0;
        int revert = 0, format = 0;
        focus_(display_, &focused, &revert);
        if (focused <= 1)
            return std::string();
        unsigned char* data = nullptr;
        const unsigned long name = atom_(display_, "_NET_WM_NAME", 0);
        const unsigned long utf8 = atom_(display_, "UTF8_STRING", 0);
        // Success is 0; 1024 longs (4 kB) hold any title this program sets.
        if (property_(
                display_, focused, name, 0, 1024, 0, utf8, &type, &format, &items, &after, &data) !=
                0 ||
            data == nullptr)
            return std::string();
        const std::string title(reinterpret_cast<const char*>(data), format == 8 ? items : 0);
        free_(data);
        return title;
    }

private:
    using OpenFn = void* (*)(const char*);
    using CloseFn = int (*)(void*);
    using SyncFn = int (*)(void*, int);
    using FocusFn = int (*)(void*, unsigned long*, int*);
    using TransientFn = int (*)(void*, unsigned long, unsigned long*);
    using KeysymFn = unsigned long (*)(const char*);
    using KeycodeFn = unsigned char (*)(void*, unsigned long);
    using ConnectionFn = int (*)(void*);
    using AtomFn = unsigned long (*)(void*, const char*, int);
    using PropertyFn = int (*)(void*,
                               unsigned long,
                               unsigned long,
                               long,
                               long,
                               int,
                               unsigned long,
                               unsigned long*,
                               int*,
                               unsigned long*,
                               unsigned long*,
                               unsigned char**);
    using FreeFn = int (*)(void*);
    using MotionFn = int (*)(void*, int, int, int, unsigned long);
    using ButtonFn = int (*)(void*, unsigned, int, unsigned long);
    using KeyFn = int (*)(void*, unsigned, int, unsigned long);
    void* x11_ = nullptr;
    void* xtst_ = nullptr;
    void* display_ = nullptr;
    OpenFn open_ = nullptr;
    CloseFn close_ = nullptr;
    SyncFn sync_ = nullptr;
    FocusFn focus_ = nullptr;
    TransientFn transient_ = nullptr;
    KeysymFn keysym_ = nullptr;
    KeycodeFn keycode_ = nullptr;
    ConnectionFn connection_ = nullptr;
    AtomFn atom_ = nullptr;
    PropertyFn property_ = nullptr;
    FreeFn free_ = nullptr;
    MotionFn motion_ = nullptr;
    ButtonFn button_ = nullptr;
    KeyFn key_ = nullptr;
};
