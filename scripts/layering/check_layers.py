#!/usr/bin/env python3
"""Checks that no file under src/ includes a file of a higher layer.

The layers are listed in layers.txt beside this script. Every '#include "..."' is resolved the way
the compiler resolves it here (beside the including file first, then under src/), both ends are
mapped to their layers, and each upward include is reported as file:line with both layers.
Exit status 0 when the layers hold, 1 when an include breaks them or a folder has no layer.
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def read_table(path):
    table = {}
    for raw in path.read_text().splitlines():
        line = raw.split('#', 1)[0].split()
        if not line:
            continue
        layer = int(line[0])
        for entry in line[1:]:
            table[entry.strip('/')] = layer
    return table


def layer_of(rel_path, table):
    """The layer of the longest table entry that is rel_path or a folder holding it."""
    parts = rel_path.split('/')
    for n in range(len(parts), 0, -1):
        key = '/'.join(parts[:n])
        if key in table:
            return key, table[key]
    return None, None


def resolve(include, including_file, src):
    beside = (including_file.parent / include)
    if beside.exists():
        return beside.resolve().relative_to(src).as_posix()
    return pathlib.PurePosixPath(include).as_posix()


def check(src, table):
    problems = []
    for path in sorted(src.rglob('*')):
        if path.suffix not in ('.h', '.hpp', '.cpp', '.c', '.inl') or not path.is_file():
            continue
        rel = path.relative_to(src).as_posix()
        from_key, from_layer = layer_of(rel, table)
        if from_layer is None:
            problems.append(f"{rel}: folder '{path.parent.relative_to(src).as_posix()}' has no layer in layers.txt")
            continue
        for number, text in enumerate(path.read_text(errors='replace').splitlines(), start=1):
            match = INCLUDE.match(text)
            if not match:
                continue
            target = resolve(match.group(1), path, src)
            to_key, to_layer = layer_of(target, table)
            if to_layer is None:
                problems.append(f"{rel}:{number}: includes '{match.group(1)}', which has no layer in layers.txt")
            elif to_layer > from_layer:
                problems.append(f"{rel}:{number}: includes '{match.group(1)}': {from_key}/ (layer {from_layer}) "
                                f"may not include {to_key}/ (layer {to_layer})")
    return problems


def main():
    here = pathlib.Path(__file__).resolve().parent
    src = pathlib.Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else here.parent.parent / 'src'
    table = read_table(pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else here / 'layers.txt')
    problems = check(src, table)
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) break the layers (see scripts/layering/layers.txt)")
        return 1
    print("The layers hold.")
    return 0


if __name__ == '__main__':
    sys.exit(main())
