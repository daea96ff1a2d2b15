#!/usr/bin/python3
"""Another program holding a key combination on the X display, for tests.

  grab_key.py ctrl+alt+k

Grabs the combination on the root window (with the CapsLock and NumLock
variants), prints "grabbed" once the X server has it, and keeps it until its
standard input closes.
"""
import ctypes
import sys

MASKS = {"shift": 1 << 0, "ctrl": 1 << 2, "alt": 1 << 3, "super": 1 << 6}
LOCK, NUM_LOCK = 1 << 1, 1 << 4
GRAB_MODE_ASYNC = 1

x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XStringToKeysym.restype = ctypes.c_ulong
x.XStringToKeysym.argtypes = [ctypes.c_char_p]
x.XKeysymToKeycode.restype = ctypes.c_ubyte
x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                       ctypes.c_int]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]

ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
errors = []
on_error = ERROR_HANDLER(lambda display, event: errors.append(1) or 0)
x.XSetErrorHandler(on_error)


def main():
    parts = sys.argv[1].lower().split("+")
    mods = 0
    for p in parts[:-1]:
        mods |= MASKS[p]
    display = x.XOpenDisplay(None)
    if not display:
        raise SystemExit("cannot open the display")
    root = x.XDefaultRootWindow(display)
    keycode = x.XKeysymToKeycode(display, x.XStringToKeysym(parts[-1].encode()))
    for variant in (0, LOCK, NUM_LOCK, LOCK | NUM_LOCK):
        x.XGrabKey(display, keycode, mods | variant, root, 1, GRAB_MODE_ASYNC, GRAB_MODE_ASYNC)
    x.XSync(display, 0)
    if errors:
        raise SystemExit("the combination is taken")
    print("grabbed", flush=True)
    sys.stdin.read()


main()
