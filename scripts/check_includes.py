#!/usr/bin/env python3
"""Checks that every library of the tree includes only what its layer may.

The layers and what each may use are written once, in LAYERS below, the way
the design draws them. Three things are checked against it:
- each "folder/Header.h" a library's sources include belongs to the library
  itself or to a layer it may reach (directly or through the layers below);
- each Qt header (<QWidget>, <QtCore/QRect>) comes from a Qt module the layer
  may use;
- each library's CMakeLists.txt links exactly the layers it may use directly
  that its sources include, and no other of ours, so CMake says what the
  includes do.
Tests, benchmarks and fuzz targets may include anything and are not checked.
Prints one line per offence and exits 1 if there is any.
"""

import functools
import pathlib
import re
import sys

# layer: (folder, CMake target, layers it may use directly, Qt modules)
LAYERS = {
    "rtl": ("platform/rtl", "valuechart_rtl", [], []),
    "valuefile": ("valuefile", "valuechart_valuefile", ["rtl"], []),
    "forms": ("platform/forms", "valuechart_forms", ["rtl"], ["Core", "Gui", "Widgets"]),
    "math": ("platform/charts/math", "valuechart_chartmath", [], ["Core", "Gui"]),
    "density": ("platform/charts/density", "valuechart_density", ["math", "rtl"], ["Core"]),
    "charts": (
        "platform/charts",
        "valuechart_charts",
        ["forms", "rtl", "math", "density"],
        ["Core", "Gui", "Widgets"],
    ),
    "ui": ("ui", "valuechart_ui", ["valuefile", "charts", "forms"], ["Core", "Gui", "Widgets"]),
    "app": ("app", "valuechart", ["ui"], ["Core", "Gui", "Widgets"]),
}

# Debian puts Qt's headers under the multiarch folder.
QT_INCLUDES = sorted(pathlib.Path("/usr/include").glob("*/qt6")) + [pathlib.Path("/usr/include/qt6")]
OUR_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SYSTEM_INCLUDE = re.compile(r"^\s*#\s*include\s+<(Q[^>]*)>", re.M)
LINKS = re.compile(r"target_link_libraries\s*\(\s*(\S+)([^)]*)\)", re.S)


def layer_of(path):
    """The layer whose folder is the longest prefix of path, or None."""
    best = None
    for name, (folder, *_rest) in LAYERS.items():
        if (path == folder or path.startswith(folder + "/")) and (
            best is None or len(folder) > len(LAYERS[best][0])
        ):
            best = name
    return best


def reachable(name):
    seen, todo = set(), list(LAYERS[name][2])
    while todo:
        layer = todo.pop()
        if layer not in seen:
            seen.add(layer)
            todo.extend(LAYERS[layer][2])
    return seen


@functools.lru_cache(maxsize=None)
def qt_module(header):
    """The Qt module a header belongs to ("Core" for <QRect>), or None."""
    if "/" in header:
        module = header.split("/", 1)[0]
        return module[2:] if module.startswith("Qt") else None
    for include in QT_INCLUDES:
        for folder in sorted(include.glob("Qt*")):
            if (folder / header).exists():
                return folder.name[2:]
    return None


def main(root):
    offences = []
    included = {name: set() for name in LAYERS}
    for name, (folder, _target, _direct, qt) in LAYERS.items():
        allowed = reachable(name) | {name}
        for source in sorted((root / folder).iterdir()):
            if source.suffix not in (".cpp", ".h"):
                continue
            where = source.relative_to(root).as_posix()
            text = source.read_text(encoding="utf-8")
            for header in OUR_INCLUDE.findall(text):
                used = layer_of(header)
                if used is None:
                    continue
                included[name].add(used)
                if used not in allowed:
                    offences.append(f"{where}: includes {header}, but {name} may not use {used}")
            for header in SYSTEM_INCLUDE.findall(text):
                module = qt_module(header)
                if module is not None and module not in qt:
                    offences.append(f"{where}: includes <{header}> of Qt{module}, which {name} may not use")

    targets = {target: name for name, (_f, target, *_r) in LAYERS.items()}
    for name, (folder, target, direct, _qt) in LAYERS.items():
        cmake = (root / folder / "CMakeLists.txt").read_text(encoding="utf-8")
        linked = set()
        for linker, args in LINKS.findall(cmake):
            if linker == target:
                linked |= {targets[word] for word in args.split() if word in targets}
        for layer in sorted(linked - set(direct)):
            offences.append(f"{folder}/CMakeLists.txt: links {LAYERS[layer][1]}, which {name} may not use")
        reach = set()
        for layer in linked:
            reach |= reachable(layer) | {layer}
        for layer in sorted(included[name] - reach - {name}):
            offences.append(
                f"{folder}/CMakeLists.txt: {name} includes {layer} but does not link {LAYERS[layer][1]}"
            )

    for line in offences:
        print(line)
    return 1 if offences else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()))
