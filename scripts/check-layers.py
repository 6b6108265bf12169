#!/usr/bin/env python3
"""Lists the includes that cross the launcher's folders and fails on one that reaches up.

Each folder of the launcher is a layer that may include only the layers below it
(CONTRIBUTING.md, "The layers"). The build refuses an upward include already
(cmake/launcher compiles each layer against the headers of the layers below it); this names
every crossing at once, so a review sees the floors without building, and it also holds the
folders the layer build does not compile (main/, the port's implementations). windows.h
belongs to the Win32 port alone.

    scripts/check-layers.py            the crossings per pair of folders, then the faults
    scripts/check-layers.py --list     every crossing include, file by file
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

# What each layer may include besides itself, from the bottom up.
BELOW = {}
BELOW["os"] = []  # the port's interfaces
BELOW["fw"] = ["os"]
BELOW["medium"] = []  # the medium's vocabulary: names only
BELOW["cls"] = ["medium", "fw", "os"]
BELOW["core"] = BELOW["cls"] + ["cls"]
BELOW["checks"] = BELOW["core"] + ["core"]
BELOW["ui"] = BELOW["core"] + ["core"]
BELOW["install"] = BELOW["ui"] + ["ui"]
BELOW["components"] = BELOW["install"] + ["install"]
BELOW["app"] = BELOW["components"] + ["components", "checks"]
# The port's implementations see only the interfaces they implement (and the resource ids
# of the dialogs they show, which live there); the program's entry sees everything.
BELOW["os/win32"] = ["os"]
BELOW["os/sim"] = ["os"]
BELOW["main"] = BELOW["app"] + ["app", "os/win32"]

WINDOWS_H = "os/win32"  # the one layer that includes windows.h

INCLUDE = re.compile(r'^\s*#\s*include\s+([<"])([^>"]+)[>"]')


def layer_of(path):
    """The layer of a file or include path ("os/win32/x.h" -> "os/win32"), None outside."""
    parts = pathlib.PurePosixPath(path).parts
    if len(parts) < 2:
        return None
    if parts[0] == "os" and len(parts) > 2:
        name = "os/" + parts[1]
    else:
        name = parts[0]
    return name if name in BELOW else None


def main():
    listing = "--list" in sys.argv[1:]
    pairs = {}
    faults = []
    for file in sorted(ROOT.rglob("*")):
        if file.suffix not in (".cpp", ".h") or "build" in file.relative_to(ROOT).parts[:1]:
            continue
        relative = file.relative_to(ROOT).as_posix()
        here = layer_of(relative)
        if here is None:
            continue
        text = file.read_text(encoding="utf-8", errors="replace")
        for number, line in enumerate(text.splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            bracket, target = match.groups()
            where = f"{relative}:{number}"
            if bracket == "<":
                if target.lower() == "windows.h" and here != WINDOWS_H:
                    faults.append(f"{where}: includes <windows.h> outside {WINDOWS_H}/")
                continue
            there = layer_of(target)
            if there is None or there == here:
                continue
            pairs[(here, there)] = pairs.get((here, there), 0) + 1
            if listing:
                print(f"{where}: {here} -> {target}")
            if there not in BELOW[here]:
                faults.append(f"{where}: {here}/ includes {target}, a layer it may not see")
    if not listing:
        print("includes that cross folders (from -> to: count):")
        for (here, there), count in sorted(pairs.items()):
            print(f"  {here} -> {there}: {count}")
    if faults:
        print("includes against the layers (CONTRIBUTING.md, \"The layers\"):", file=sys.stderr)
        for fault in faults:
            print("  " + fault, file=sys.stderr)
        return 1
    print("layers: no include reaches up")
    return 0


if __name__ == "__main__":
    sys.exit(main())
