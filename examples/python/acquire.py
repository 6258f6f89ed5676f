#!/usr/bin/env python3
"""Python host through ctypes: acquires a flat and a rolled right index finger
with automatic acceptance and writes PGM files.

    python3 acquire.py [--lib /path/to/libqorvgui.so.1] [output-folder]
"""
import ctypes
import ctypes.util
import os
import sys

AO_AUTO_ACCEPT = 0x8


def load(path=None):
    lib = ctypes.CDLL(path or ctypes.util.find_library("qorvgui") or "libqorvgui.so.1")
    lib.QORVGUI_GetVersion.restype = ctypes.c_char_p
    lib.QORVGUI_GetLastError.restype = ctypes.c_char_p
    lib.QORVGUI_GetLastErrorCode.restype = ctypes.c_int32
    lib.QORVGUI_StartAcquisitionSession.argtypes = [ctypes.c_void_p, ctypes.c_int32, ctypes.c_char_p, ctypes.c_int32]
    lib.QORVGUI_GetImageSize.argtypes = [ctypes.c_int32, ctypes.POINTER(ctypes.c_int32), ctypes.POINTER(ctypes.c_int32)]
    lib.QORVGUI_AcquireImage.argtypes = [ctypes.c_int32, ctypes.c_int32, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int32]
    lib.QORVGUI_GetFingerprintQuality.argtypes = [ctypes.c_int32]
    return lib


def last_error(lib):
    return "%s (code %d)" % ((lib.QORVGUI_GetLastError() or b"").decode("utf-8", "replace"),
                             lib.QORVGUI_GetLastErrorCode())


def acquire(lib, object_id, folder):
    w, h = ctypes.c_int32(), ctypes.c_int32()
    if lib.QORVGUI_GetImageSize(object_id, ctypes.byref(w), ctypes.byref(h)) != 0:
        print("object %d: %s" % (object_id, last_error(lib)), file=sys.stderr)
        return False
    buf = ctypes.create_string_buffer(w.value * h.value)
    result = lib.QORVGUI_AcquireImage(object_id, AO_AUTO_ACCEPT, buf, None, 0)
    if result != 0:
        print("object %d: result %d %s" % (object_id, result, last_error(lib) if result == 1 else ""),
              file=sys.stderr)
        return False
    path = os.path.join(folder, "object-%d.pgm" % object_id)
    with open(path, "wb") as f:
        f.write(b"P5\n%d %d\n255\n" % (w.value, h.value))
        f.write(buf.raw)
    print("object %d: accepted %dx%d, NFIQ %d -> %s" % (object_id, w.value, h.value,
                                                        lib.QORVGUI_GetFingerprintQuality(1), path))
    return True


def main(argv):
    path = None
    if len(argv) > 2 and argv[1] == "--lib":
        path = argv[2]
        argv = argv[:1] + argv[3:]
    folder = argv[1] if len(argv) > 1 else "."
    lib = load(path)
    print("QORVGUI", lib.QORVGUI_GetVersion().decode())
    lib.QORVGUI_SetFingerprintQualityAlgorithm(1)
    if lib.QORVGUI_StartAcquisitionSession(None, 1, b"Python host example", 0) != 0:
        print("session:", last_error(lib), file=sys.stderr)
        return 1
    ok = acquire(lib, 2, folder)
    ok = acquire(lib, 12, folder) and ok
    lib.QORVGUI_StopAcquisitionSession()
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
