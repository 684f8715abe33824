"""The layers of the sources and the one direction they may use each other in: each folder
includes and links only the folders below it (and itself). Refuses an include that runs up or
sideways, and a CMake target that links one.

    layers.py SOURCE_DIR BUILD_DIR/layer_links.tsv

layer_links.tsv is written by cmake/layer_links.cmake at configure time: a line a target, with
its folder and what it links. Prints each breach and exits 1; silent and 0 when there is none."""

import os
import re
import sys

# Each layer and the layers it may use. The bottom layer holds plain types and pure text
# functions; the platform is the only one that reaches the system; the formats and the sync's
# decisions stand on the bottom layer alone; the two programs on top.
ALLOWED = {
    "base": set(),
    "platform": {"base"},
    "helpers": {"platform", "base"},
    "book": {"platform", "base"},
    "formats": {"base"},
    "sync": {"base"},
    "addressbook": {"book", "helpers", "platform", "base"},
    "adresar-tool": {"book", "formats", "sync", "helpers", "platform", "base"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc")


def layer_of_include(root, including_file, included):
    """The layer a quoted include names: by its first folder, as the sources include, or where
    a path relative to the including file lands."""
    first = included.split("/", 1)[0]
    if first in ALLOWED and "/" in included:
        return first
    landed = os.path.relpath(
        os.path.normpath(os.path.join(os.path.dirname(including_file), included)), root)
    first = landed.split(os.sep, 1)[0]
    return first if first in ALLOWED else None


def include_breaches(root):
    breaches, seen = [], set()
    for layer in ALLOWED:
        for folder, _, names in os.walk(os.path.join(root, layer)):
            for name in sorted(n for n in names if n.endswith(SOURCE_ENDINGS)):
                path = os.path.join(folder, name)
                seen.add(layer)
                with open(path, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        used = layer_of_include(root, path, match.group(1))
                        if used and used != layer and used not in ALLOWED[layer]:
                            breaches.append(f"{os.path.relpath(path, root)}:{number}: {layer} "
                                            f"includes {match.group(1)} of {used}")
    breaches += [f"{layer}/: no sources found" for layer in ALLOWED if layer not in seen]
    return breaches


def link_breaches(links_file):
    folder_of, links = {}, {}
    with open(links_file, encoding="utf-8") as table:
        for line in table:
            if not line.strip():
                continue
            target, folder, linked = (line.rstrip("\n").split("\t") + ["", ""])[:3]
            folder_of[target] = folder
            links[target] = [item for item in linked.split(";") if item]
    breaches = []
    for target, folder in sorted(folder_of.items()):
        if folder not in ALLOWED:
            continue
        for item in links[target]:
            used = folder_of.get(item)
            if used in ALLOWED and used != folder and used not in ALLOWED[folder]:
                breaches.append(f"target {target} of {folder} links {item} of {used}")
    present = set(folder_of.values())
    breaches += [f"{layer}/: no CMake target in {links_file}"
                 for layer in ALLOWED if layer not in present]
    return breaches


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    breaches = include_breaches(argv[1]) + link_breaches(argv[2])
    for breach in breaches:
        print(breach)
    return 1 if breaches else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
