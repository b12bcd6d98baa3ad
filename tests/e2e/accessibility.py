#!/usr/bin/env python3
"""Reads the program's accessible tree over AT-SPI, as a screen reader does.

  accessibility.py PID table          prints control, name, role, actions, states, value
  accessibility.py PID press NAME     presses the button of that name through its action
  accessibility.py PID describe NAME  prints the description of the object of that name
  accessibility.py PID set NAME VALUE sets the value of the slider of that name
"""
import sys
import time

import pyatspi


def application(pid):
    for _ in range(100):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:
                pass
        time.sleep(0.1)
    sys.exit(f"FAIL: the program (pid {pid}) is not on the accessibility bus")


def walk(node, depth=0):
    yield node
    if depth > 40:
        return
    for child in node:
        if child is not None:
            yield from walk(child, depth + 1)


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def value(node):
    try:
        v = node.queryValue()
    except NotImplementedError:
        return ""
    return f"{v.currentValue:g} of {v.minimumValue:g}..{v.maximumValue:g}"


def states(node):
    wanted = {pyatspi.STATE_CHECKED: "checked", pyatspi.STATE_CHECKABLE: "checkable",
              pyatspi.STATE_SHOWING: "showing", pyatspi.STATE_FOCUSABLE: "focusable"}
    held = node.getState()
    return ",".join(label for state, label in wanted.items() if held.contains(state))


def named(app, name):
    for node in walk(app):
        if node.name == name and node.getState().contains(pyatspi.STATE_SHOWING):
            return node
    sys.exit(f"FAIL: nothing showing is named {name!r}")


def main():
    pid, command = int(sys.argv[1]), sys.argv[2]
    app = application(pid)
    if command == "table":
        for node in walk(app):
            if node.name or actions(node) or value(node):
                print("\t".join([node.getRoleName(), node.name, ",".join(actions(node)),
                                 states(node), value(node)]))
    elif command == "press":
        node = named(app, sys.argv[3])
        names = actions(node)
        if not names:
            sys.exit(f"FAIL: {sys.argv[3]!r} has no action")
        node.queryAction().doAction(0)
    elif command == "set":
        named(app, sys.argv[3]).queryValue().currentValue = float(sys.argv[4])
    elif command == "describe":
        print(named(app, sys.argv[3]).description)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
