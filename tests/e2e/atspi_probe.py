"""Reads VELKO as a screen reader does, through the accessibility bus (AT-SPI), for the
end-to-end tests. Run directly with the system's python3 (python3-pyatspi), with DISPLAY and
DBUS_SESSION_BUS_ADDRESS pointing at the test's X server and D-Bus session.

  atspi_probe.py tree    prints the windows of the application named VELKO as one JSON object:
                         {"windows": [object...]}, each object with its role, name, description,
                         states, relations (by kind, the names of the objects on the other side),
                         key bindings, place on the screen and children
  atspi_probe.py follow  prints "ready" once it listens, then one JSON object per line for every
                         object that takes the focus ({"event": "focus", "role", "name"}) and every
                         change of a text's selection ({"event": "selection", "name", "text"}: the
                         text selected now)
"""
import json
import sys

import pyatspi

APPLICATION = "VELKO"
# The states a test looks at.
STATES = {
    pyatspi.STATE_FOCUSABLE: "focusable",
    pyatspi.STATE_FOCUSED: "focused",
    pyatspi.STATE_SHOWING: "showing",
    pyatspi.STATE_CHECKED: "checked",
}


def relations(obj):
    found = {}
    for relation in obj.getRelationSet():
        kind = relation.getRelationType().value_nick
        targets = [relation.getTarget(i) for i in range(relation.getNTargets())]
        found.setdefault(kind, []).extend(t.name for t in targets if t is not None)
    return found


def key_bindings(obj):
    try:
        action = obj.queryAction()
    except NotImplementedError:
        return []
    return [b for b in (action.getKeyBinding(i) for i in range(action.nActions)) if b]


def extents(obj):
    try:
        box = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    except NotImplementedError:
        return None
    return [box.x, box.y, box.width, box.height]


def describe(obj):
    states = obj.getState()
    return {
        "role": obj.getRoleName(),
        "name": obj.name,
        "description": obj.description,
        "states": [name for state, name in STATES.items() if states.contains(state)],
        "relations": relations(obj),
        "keys": key_bindings(obj),
        "extents": extents(obj),
        "children": [describe(child) for child in obj if child is not None],
    }


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == APPLICATION:
            return app
    return None


def tree():
    app = application()
    if app is None:
        print(json.dumps({"error": "no application named " + APPLICATION}))
        return 1
    print(json.dumps({"windows": [describe(w) for w in app if w is not None]}))
    return 0


def selected_text(obj):
    text = obj.queryText()
    if text.getNSelections() == 0:
        return ""
    start, end = text.getSelection(0)
    return text.getText(start, end)


def follow():
    def on_event(event):
        source = event.source
        if event.type.startswith("object:state-changed:focused"):
            if not event.detail1:
                return
            line = {"event": "focus", "role": source.getRoleName(), "name": source.name}
        else:
            line = {"event": "selection", "name": source.name, "text": selected_text(source)}
        print(json.dumps(line), flush=True)

    pyatspi.Registry.registerEventListener(
        on_event, "object:state-changed:focused", "object:text-selection-changed")
    print("ready", flush=True)
    pyatspi.Registry.start()
    return 0


if __name__ == "__main__":
    modes = {"tree": tree, "follow": follow}
    if len(sys.argv) != 2 or sys.argv[1] not in modes:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(modes[sys.argv[1]]())
