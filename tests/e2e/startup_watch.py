"""Watches the X11 root window for startup notification messages, as a launcher does, and
writes each whole message to standard output as soon as it is complete, one a line, with its
ID unquoted: "remove ID". Runs until it is killed."""
import re
import sys

from Xlib import X, display

screen = display.Display()
root = screen.screen().root
root.change_attributes(event_mask=X.PropertyChangeMask)
begin = screen.intern_atom("_NET_STARTUP_INFO_BEGIN")
more = screen.intern_atom("_NET_STARTUP_INFO")
pieces = {}
print("ready", flush=True)
while True:
    event = screen.next_event()
    if event.type != X.ClientMessage or event.client_type not in (begin, more):
        continue
    _, data = event.data
    text = pieces.get(event.window.id, b"") if event.client_type == more else b""
    text += bytes(data)
    if b"\0" not in text:
        pieces[event.window.id] = text
        continue
    pieces.pop(event.window.id, None)
    message = text.split(b"\0", 1)[0].decode()
    kind, _, values = message.partition(":")
    found = re.search(r'ID=("((?:[^"\\]|\\.)*)"|\S+)', values)
    ident = (re.sub(r"\\(.)", r"\1", found.group(2)) if found.group(2) is not None else found.group(1)) if found else ""
    print(kind, ident, flush=True)
