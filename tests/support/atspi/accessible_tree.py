#!/usr/bin/python3
"""Prints, as JSON, the accessible objects of one running program as a screen reader reads them
over AT-SPI: role, name, description, text, states, the names of its labels and its children, in tree order.

usage: accessible_tree.py PID
Exit status 0 with the tree; 3 when no application of that process is registered (yet); 2 on bad
arguments. Objects that vanish while they are read are left out."""

import json
import sys

import pyatspi

# Children read per object: a long list is never walked to its end.
MAX_CHILDREN = 400


def states_of(accessible):
    return sorted(pyatspi.stateToString(state) for state in accessible.getState().getStates())


def text_of(accessible):
    try:
        text = accessible.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, text.characterCount)


def labels_of(accessible):
    names = []
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def read(accessible):
    node = {
        "role": accessible.getRoleName(),
        "name": accessible.name or "",
        "description": accessible.description or "",
        "states": states_of(accessible),
        "labelled_by": labels_of(accessible),
        "children": [],
    }
    text = text_of(accessible)
    if text is not None:
        node["text"] = text
    for index in range(min(accessible.childCount, MAX_CHILDREN)):
        try:
            child = accessible.getChildAtIndex(index)
            if child is not None:
                node["children"].append(read(child))
        except Exception:  # gone while reading: a view rebuilt its items
            continue
    return node


def main():
    if len(sys.argv) != 2 or not sys.argv[1].isdigit():
        print("usage: accessible_tree.py PID", file=sys.stderr)
        return 2
    pid = int(sys.argv[1])
    for application in pyatspi.Registry.getDesktop(0):
        if application is None:
            continue
        try:
            if application.get_process_id() != pid:
                continue
        except Exception:
            continue
        json.dump(read(application), sys.stdout)
        return 0
    print("no application of process %d is registered" % pid, file=sys.stderr)
    return 3


if __name__ == "__main__":
    sys.exit(main())
