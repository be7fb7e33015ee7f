#!/usr/bin/env python3
"""Registers the Widget SDK's help title, checks it and removes it again,
through shelver's flat interface and ctypes.

    register_help.py [LIBRARY]

Windows: LIBRARY defaults to shelverapi.dll (the one of Python's own
architecture) and the W forms take Python's strings as they are. Linux:
LIBRARY defaults to libshelver.so.0, the machine is the Wine prefix in
WINEPREFIX, and the A forms take UTF-8.
"""
import ctypes
import sys

WINDOWS = sys.platform == "win32"
library = sys.argv[1] if len(sys.argv) > 1 else (
    "shelverapi.dll" if WINDOWS else "libshelver.so.0")
api = ctypes.WinDLL(library) if WINDOWS else ctypes.CDLL(library)
# __stdcall on Windows, the C convention on Linux.
FUNCTYPE = ctypes.WINFUNCTYPE if WINDOWS else ctypes.CFUNCTYPE

if WINDOWS:  # UTF-16: Python's str as it is
    Text, Buffer, suffix = ctypes.c_wchar_p, ctypes.create_unicode_buffer, "W"
    text = value = lambda s: s
else:  # UTF-8 bytes
    Text, Buffer, suffix = ctypes.c_char_p, ctypes.create_string_buffer, "A"
    text = lambda s: s.encode("utf-8") if s is not None else None
    value = lambda b: b.decode("utf-8")


def function(name, *argtypes):
    f = getattr(api, name + suffix)
    f.argtypes = argtypes
    return f


Int, IntOut = ctypes.c_int, ctypes.POINTER(ctypes.c_int)
Message = FUNCTYPE(None, Text, ctypes.c_void_p)
set_callback = function("ShelverSetMessageCallback", Message, ctypes.c_void_p)
install = function("ShelverInstall", *[Text] * 5, *[Int] * 5, ctypes.c_void_p, Int, IntOut,
                   IntOut)
check_title = function("ShelverCheckTitle", Text, Int, Int)
remove = function("ShelverRemove", Text, Text, Int, Int, Int, Int)
last_failure = function("ShelverGetLastFailure", IntOut, ctypes.c_void_p, Int, IntOut)


def reason():
    code, buffer = Int(), Buffer(1024)
    last_failure(ctypes.byref(code), buffer, len(buffer), None)
    return f"code {code.value}: {value(buffer.value)}"


# Keep the callback object alive for as long as the library may call it.
on_message = Message(lambda line, user: print("  |", value(line)))
set_callback(on_message, None)

contents = "Widget SDK\\Reference"
key, needed, collection = Buffer(64), Int(), Int()
if install(text(contents), text(r"C:\Program Files\Widget SDK\Help\widgets.chm"),
           text(r"C:\Program Files\Widget SDK\Help\widgets.chi"), None, None,
           -1, -1, 0, 0, 30000, key, len(key), ctypes.byref(needed),
           ctypes.byref(collection)) != 0:
    sys.exit("install failed, " + reason())
print(f"registered {value(key.value)} in collection {collection.value}")
if check_title(key.value, -1, -1) != 0:
    sys.exit("check failed, " + reason())
if remove(text(contents), key.value, -1, 0, 0, 30000) != 0:
    sys.exit("remove failed, " + reason())
print("removed")
