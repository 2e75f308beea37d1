#!/usr/bin/env python3
"""Checks the layering of the product libraries from CMake's file API codemodel.

    scripts/check_layers.py [build folder]     (default: build/dev)

Every product library (the libraries outside the tests' folders) counts in the top-level folder
that defines it. The check fails, naming the arrows, when
  - the folders link one another in a circle, or
  - the link closure of upload holds live, audio, settings or editor (the upload dialogs are
    built without the live host and the windows above it).
It prints the folders in an order in which each links only folders before it.

The codemodel is written when the build folder holds the query file
<build>/.cmake/api/v1/query/codemodel-v2 at configure time; `--query <build>` creates it, so that
the next configure writes the reply. A target's "dependencies" in the codemodel are those of the
whole link closure, direct or not, so an arrow here means "links, directly or through others".
"""
import glob
import json
import os
import sys

FORBIDDEN_UNDER_UPLOAD = ("live", "audio", "settings", "editor")
LIBRARY_TYPES = ("STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY", "OBJECT_LIBRARY",
                 "INTERFACE_LIBRARY")


def write_query(build):
    query = os.path.join(build, ".cmake", "api", "v1", "query")
    os.makedirs(query, exist_ok=True)
    open(os.path.join(query, "codemodel-v2"), "a").close()


def load_codemodel(build):
    reply = os.path.join(build, ".cmake", "api", "v1", "reply")
    indexes = sorted(glob.glob(os.path.join(reply, "index-*.json")))
    if not indexes:
        sys.exit(f"check_layers: no codemodel in {reply}; run '{sys.argv[0]} --query {build}' "
                 "and configure again")
    with open(indexes[-1]) as f:
        index = json.load(f)
    models = [o for o in index["objects"] if o["kind"] == "codemodel"]
    if not models:
        sys.exit(f"check_layers: the reply in {reply} holds no codemodel")
    with open(os.path.join(reply, models[0]["jsonFile"])) as f:
        model = json.load(f)
    config = model["configurations"][0]
    targets = {}
    for entry in config["targets"]:
        with open(os.path.join(reply, entry["jsonFile"])) as f:
            targets[entry["id"]] = json.load(f)
    return targets


def is_product(target):
    """A library defined outside every tests/ folder and outside cmake/ (the flag targets)."""
    if target["type"] not in LIBRARY_TYPES:
        return False
    parts = target["paths"]["source"].replace("\\", "/").split("/")
    return parts[0] not in (".", "tests", "cmake") and "tests" not in parts


def folder_of(target):
    return target["paths"]["source"].replace("\\", "/").split("/")[0]


def strongly_connected(nodes, edges):
    """Tarjan's algorithm; returns the components, each a sorted list."""
    counter = [0]
    index, low, on_stack, stack, out = {}, {}, set(), [], []

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            out.append(sorted(component))

    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return out


def check(targets):
    """Returns (faults, lines): the faults found and the report to print."""
    libs = {tid: t for tid, t in targets.items() if is_product(t)}
    by_name = {t["name"]: t for t in libs.values()}
    lib_deps = {}
    for tid, t in libs.items():
        lib_deps[t["name"]] = sorted(
            {libs[d["id"]]["name"] for d in t.get("dependencies", []) if d["id"] in libs})

    folders = sorted({folder_of(t) for t in libs.values()})
    # Folder arrows, each with the library arrows that make it.
    arrows = {}
    for name, deps in lib_deps.items():
        src = folder_of(by_name[name])
        for dep in deps:
            dst = folder_of(by_name[dep])
            if dst != src:
                arrows.setdefault((src, dst), []).append(f"{name} -> {dep}")
    edges = {}
    for src, dst in arrows:
        edges.setdefault(src, set()).add(dst)

    faults, lines = [], []
    for component in strongly_connected(folders, edges):
        if len(component) < 2:
            continue
        inside = [(s, d) for (s, d) in sorted(arrows) if s in component and d in component]
        faults.append("folders linking one another in a circle: " + ", ".join(component))
        for s, d in inside:
            faults.append(f"  {s} -> {d}: " + "; ".join(arrows[(s, d)]))

    if not any(f.startswith("folders linking") for f in faults):
        # Kahn's order, ties by name: the lowest layer first.
        pending = {f: set(edges.get(f, ())) for f in folders}
        lines.append("layers, lowest first (folder (its libraries) <- the folders it links):")
        while pending:
            ready = sorted(f for f, deps in pending.items() if not deps)
            for f in ready:
                del pending[f]
                here = sorted(n for n, t in by_name.items() if folder_of(t) == f)
                uses = ", ".join(sorted(edges.get(f, ()))) or "-"
                lines.append(f"  {f:<12} ({', '.join(here)}) <- {uses}")
            for deps in pending.values():
                deps.difference_update(ready)

    if "upload" in lib_deps:
        closure, todo = set(), ["upload"]
        while todo:
            for dep in lib_deps[todo.pop()]:
                if dep not in closure:
                    closure.add(dep)
                    todo.append(dep)
        reached = sorted({folder_of(by_name[n]) for n in closure})
        lines.append("upload links: " + ", ".join(reached))
        for folder in FORBIDDEN_UNDER_UPLOAD:
            held = sorted(n for n in closure if folder_of(by_name[n]) == folder)
            if held:
                faults.append(f"upload's link closure holds {folder}: " + ", ".join(held))
    else:
        faults.append("no upload library in the codemodel")
    return faults, lines


def main(argv):
    if len(argv) >= 2 and argv[1] == "--query":
        write_query(argv[2] if len(argv) > 2 else "build/dev")
        return 0
    build = argv[1] if len(argv) > 1 else "build/dev"
    faults, lines = check(load_codemodel(build))
    for line in lines:
        print(line)
    if faults:
        print("check_layers: FAILED")
        for fault in faults:
            print(fault)
        return 1
    print("check_layers: no circle between folders; upload holds none of "
          + ", ".join(FORBIDDEN_UNDER_UPLOAD))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
