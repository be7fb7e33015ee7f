"""A Python host of the flat interface through ctypes, as a set-up script on
Linux would use it: install, check, list and remove a title on a copy of
the example environment, with a callback collecting the messages.

    ctypes_host.py LIBRARY HOST_HELP_DIR WIN_HELP_DIR EXAMPLE_HELP_DIR
"""
import ctypes
import os
import shutil
import sys

library_path, host_dir, win_dir, example_dir = sys.argv[1:5]
api = ctypes.CDLL(library_path)  # on Windows: ctypes.WinDLL("shelverapi.dll")

MESSAGE = ctypes.CFUNCTYPE(None, ctypes.c_char_p, ctypes.c_void_p)
text, num, out = ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(ctypes.c_int)
api.ShelverSetMessageCallbackA.argtypes = [MESSAGE, ctypes.c_void_p]
api.ShelverInstallA.argtypes = [text] * 5 + [num] * 5 + [ctypes.c_char_p, num, out, out]
api.ShelverCheckTitleA.argtypes = [text, num, num]
api.ShelverCheckContentsA.argtypes = [text, text, num, num, out, ctypes.c_char_p, num, out]
api.ShelverListTitles.argtypes = [num, num, out]
api.ShelverGetTitleA.argtypes = [num, out] + [ctypes.c_char_p] * 4 + [num, out]
api.ShelverRemoveA.argtypes = [text, text, num, num, num, num]
api.ShelverGetLastFailureA.argtypes = [out, ctypes.c_char_p, num, out]

failures = []


def check(ok, what):
    print(("ok: " if ok else "FAILED: ") + what)
    if not ok:
        failures.append(what)


def read(name):
    with open(os.path.join(host_dir, name), "rb") as f:
        return f.read()


for name in ("hhcolreg.dat", "MSDNEX.col", "MSDNTOOLS.col"):
    shutil.copy(os.path.join(example_dir, name), host_dir)
for name in ("widgets.chm", "widgets.chi"):
    with open(os.path.join(host_dir, name), "w") as f:
        f.write(name)

messages = []
on_message = MESSAGE(lambda line, user: messages.append(line.decode("utf-8")))
check(api.ShelverSetMessageCallbackA(on_message, None) == 0, "callback set")

key = ctypes.create_string_buffer(64)
needed, collection = ctypes.c_int(), ctypes.c_int()
# "Référence": UTF-8 in, Windows-1252 in the file.
contents = "Widget SDK\\Référence".encode("utf-8")
code = api.ShelverInstallA(contents, (win_dir + "widgets.chm").encode(),
                           (win_dir + "widgets.chi").encode(), None, None, -1, -1, 0, 0,
                           5000, key, len(key), ctypes.byref(needed),
                           ctypes.byref(collection))
check(code == 0, "installed")
key_text = key.value.decode()
check(len(key_text) == 38 and needed.value == 39, "a new key came back: " + key_text)
check(collection.value == 3, "in the default collection")
check(any(key_text in m for m in messages), "the callback got the messages")
check(key_text.encode() in read("hhcolreg.dat"), "hhcolreg.dat holds the key")
check(b"R\xe9f\xe9rence" in read("MSDNTOOLS.col"), "the .col holds the folder in Windows-1252")

check(api.ShelverCheckTitleA(key.value, -1, -1) == 0, "title found")
level = ctypes.c_int(-1)
found = ctypes.create_string_buffer(64)
check(api.ShelverCheckContentsA(contents, key.value, 3, -1, ctypes.byref(level), found,
                                len(found), None) == 0 and level.value == 3 and
      found.value == key.value, "contents found to level 3 with the key")

count = ctypes.c_int()
check(api.ShelverListTitles(-1, -1, ctypes.byref(count)) == 0 and count.value == 5,
      "five titles listed")
keys = []
for i in range(count.value):
    row_key = ctypes.create_string_buffer(300)
    chm = ctypes.create_string_buffer(300)
    if api.ShelverGetTitleA(i, None, row_key, chm, None, None, 300, None) == 0:
        keys.append((row_key.value.decode(), chm.value.decode()))
check((key_text, win_dir + "widgets.chm") in keys, "the new title is in the list")

check(api.ShelverRemoveA(contents, key.value, 3, 0, 0, -1) == 0, "removed")
check(key_text.encode() not in read("hhcolreg.dat") and
      key_text.encode() not in read("MSDNTOOLS.col"), "no trace of the key")
check(api.ShelverCheckTitleA(key.value, -1, -1) == 1, "title no longer found (code 1)")
reason = ctypes.create_string_buffer(512)
last = ctypes.c_int()
api.ShelverGetLastFailureA(ctypes.byref(last), reason, len(reason), None)
check(last.value == 1 and reason.value, "the last failure says why: " + reason.value.decode())

# A character Windows-1252 cannot hold: refused, nothing changed.
before = read("hhcolreg.dat"), read("MSDNTOOLS.col")
code = api.ShelverInstallA("Widget SDK\\Ā".encode(), None, None, None, None, -1, -1, 0, 0,
                           -1, None, 0, None, None)
check(code == 8 and (read("hhcolreg.dat"), read("MSDNTOOLS.col")) == before,
      "a character outside the code page refused, nothing changed")
api.ShelverSetMessageCallbackA(MESSAGE(), None)
sys.exit(1 if failures else 0)
