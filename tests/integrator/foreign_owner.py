#!/usr/bin/env python3
"""A host of another toolkit (GTK, Java, Xlib) hands the library an X window as
owner: on a real X display the session accepts any existing X window and refuses
a handle that names none with code 4 "OwnerHandle".

    foreign_owner.py <libqorvgui.so>     (starts its own Xvfb)
"""
import ctypes
import os
import subprocess
import sys
import time


def start_xvfb():
    # Xvfb picks a free display itself and writes its number to the pipe once it
    # accepts connections; stale sockets of killed servers do not get in the way.
    read_end, write_end = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number.isdigit():
        proc.kill()
        raise SystemExit("could not start Xvfb")
    return proc, ":" + number


def stop_xvfb(proc):
    # A terminated server removes its socket and lock file; a killed one leaves them.
    proc.terminate()
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()


def root_window(display):
    xcb = ctypes.CDLL("libxcb.so.1")
    xcb.xcb_connect.restype = ctypes.c_void_p
    xcb.xcb_connect.argtypes = [ctypes.c_char_p, ctypes.c_void_p]
    xcb.xcb_get_setup.restype = ctypes.c_void_p
    xcb.xcb_get_setup.argtypes = [ctypes.c_void_p]

    class ScreenIterator(ctypes.Structure):
        _fields_ = [("data", ctypes.c_void_p), ("rem", ctypes.c_int), ("index", ctypes.c_int)]

    xcb.xcb_setup_roots_iterator.restype = ScreenIterator
    xcb.xcb_setup_roots_iterator.argtypes = [ctypes.c_void_p]
    conn = xcb.xcb_connect(display.encode(), None)
    screen = xcb.xcb_setup_roots_iterator(xcb.xcb_get_setup(conn))
    return ctypes.cast(screen.data, ctypes.POINTER(ctypes.c_uint32))[0]  # xcb_screen_t.root


def main():
    xvfb, display = start_xvfb()
    try:
        os.environ["DISPLAY"] = display
        os.environ["QT_QPA_PLATFORM"] = "xcb"
        root = root_window(display)
        lib = ctypes.CDLL(sys.argv[1])
        lib.QORVGUI_GetLastError.restype = ctypes.c_char_p
        lib.QORVGUI_StartAcquisitionSession.argtypes = [ctypes.c_size_t, ctypes.c_int32, ctypes.c_char_p, ctypes.c_int32]

        rc = lib.QORVGUI_StartAcquisitionSession(root, 1, b"Foreign host", 0)
        if rc != 0:
            raise SystemExit("an existing X window was refused: %s" % lib.QORVGUI_GetLastError())
        lib.QORVGUI_StopAcquisitionSession()

        rc = lib.QORVGUI_StartAcquisitionSession(0x7FFFFF01, 1, b"Foreign host", 0)
        text = lib.QORVGUI_GetLastError().decode()
        if rc != 1 or lib.QORVGUI_GetLastErrorCode() != 4 or text != "Error: Invalid parameter <OwnerHandle>":
            raise SystemExit("a handle of no window gave %d, code %d, %r" % (rc, lib.QORVGUI_GetLastErrorCode(), text))
        print("foreign owner windows: accepted when they exist, refused otherwise")
    finally:
        stop_xvfb(xvfb)


if __name__ == "__main__":
    main()
