#!/usr/bin/env python3
"""Groups the sources of the library and of each test program for the unity build.

A unity build compiles a group of sources as one file, so JUCE's headers and the project's large
headers are parsed and their templates instantiated once per group instead of once per source. The
sources of a group then share one scope, which is safe only while no source brings a name into
another: two names alike declared at file scope (in an anonymous namespace, a file-scope static, a
macro left defined, a test's fixture class) would collide, or worse, two functions of one name would
quietly become overloads of each other, and a using-directive at file scope would reach the sources
after it. So sources are grouped only with sources that declare no name alike at file scope and use
the same namespaces there, and a source whose file-local function has the name of a global function
compiles on its own.

    unity_groups.py --write   rewrites cmake/UnityGroups.cmake from the sources as they are now
    unity_groups.py --check   exit status 1, with the clashes named, when a group no longer holds

Sources in no group (a new file, until the next --write) compile on their own, as without unity.
"""
import argparse
import pathlib
import re
import sys

GROUP_SIZE = 8
DIRECTIVE = 'using namespace '

TOKEN = re.compile(r'''
    (?P<ws>\s+)|
    (?P<lc>//[^\n]*)|
    (?P<bc>/\*.*?\*/)|
    (?P<pp>\#(?:[^\n\\]|\\[^\n]|\\\n)*)|
    (?P<rs>R"(?P<d>[^(\s]*)\(.*?\)(?P=d)")|
    (?P<s>"(?:\\.|[^"\\\n])*")|
    (?P<c>'(?:\\.|[^'\\\n])*')|
    (?P<id>[A-Za-z_]\w*)|
    (?P<num>\d[\w.']*)|
    (?P<p>::|->|.)
''', re.S | re.X)

NOT_NAMES = set('''alignas alignof auto bool char class const constexpr double enum explicit extern float
inline int long mutable noexcept operator return short signed static struct template thread_local typename
union unsigned using virtual void volatile override final std juce'''.split())


def tokens(text):
    """The code's tokens (no comments, no preprocessor lines) and the macros it leaves defined."""
    out, macros = [], set()
    for m in TOKEN.finditer(text):
        kind = m.lastgroup
        if kind in ('ws', 'lc', 'bc', 'd'):
            continue
        if kind == 'pp':
            directive = re.match(r'#\s*(define|undef)\s+(\w+)', m.group())
            if directive:
                (macros.add if directive.group(1) == 'define' else macros.discard)(directive.group(2))
            continue
        out.append((kind, m.group()))
    return out, macros


def declared_names(statement):
    """The (name, is_function) pairs a namespace-scope declaration declares."""
    words = [t for _, t in statement]
    if not words:
        return []
    if words[0] == 'template':
        depth, i = 0, 1
        while i < len(words):
            depth += {'<': 1, '>': -1}.get(words[i], 0)
            i += 1
            if depth == 0:
                break
        return declared_names(statement[i:])
    if words[0] in ('struct', 'class', 'union', 'enum'):
        i = 2 if len(words) > 1 and words[1] in ('class', 'struct') else 1
        return [(words[i], False)] if i < len(words) and re.match(r'[A-Za-z_]', words[i]) else []
    if words[0] == 'using':
        return [(words[1], False)] if len(words) > 2 and words[2] == '=' else []
    if words[0] in ('namespace', 'friend', 'typedef', 'static_assert'):
        return []
    # A macro call at namespace scope (TEST (...), BENCHMARK (...), JUCE_...): not a declaration.
    if re.fullmatch(r'[A-Z][A-Z0-9_]+', words[0]) and len(words) > 1 and words[1] == '(':
        return []
    first = declared_name_of_declarator(statement)
    if first is None:
        return []
    # Further declarators of one declaration: int a = 1, b = 2;
    names, depth = [first], 0
    for i, (kind, t) in enumerate(statement):
        depth += {'(': 1, '[': 1, '<': 1, '{': 1, ')': -1, ']': -1, '>': -1, '}': -1}.get(t, 0)
        if depth == 0 and t == ',':
            following = next((w for k, w in statement[i + 1:] if k == 'id'), None)
            if following:
                names.append((following, False))
    return names


def declared_name_of_declarator(statement):
    depth, name, after = 0, None, None
    for i, (kind, t) in enumerate(statement):
        if t == '<':
            depth += 1
        elif t == '>':
            depth = max(0, depth - 1)
        if depth == 0 and t in ('(', '=', '{', '[', ';', ','):
            after = t
            break
        if kind == 'id' and t not in NOT_NAMES:
            qualified = i > 0 and statement[i - 1][1] == '::'
            name = None if qualified else t
    return (name, after == '(') if name else None


def scan(path, file_local=True):
    """Names a source declares outside named namespaces. With file_local, every such name (in the
    global or an anonymous namespace, statics, macros, using-directives and using-declarations: in a
    group, each reaches the sources after it), true for a function only this file sees; without,
    the names it declares in the global namespace for all sources, true for a function."""
    toks, macros = tokens(path.read_text(encoding='utf-8', errors='replace'))
    names = {m: False for m in macros} if file_local else {}
    scopes, statement, i, parens = [], [], 0, 0

    def note(statement):
        words = [t for _, t in statement]
        # A using-directive or using-declaration at file scope reaches every later source of a group.
        if file_local and words[:1] == ['using'] and '=' not in words:
            if words[1:2] == ['namespace']:
                names[DIRECTIVE + ''.join(words[2:])] = False
            elif len(words) > 1:
                names[words[-1]] = False
            return
        internal = 'anon' in scopes or (words and words[0] == 'static')
        # Names inside a namespace of their own never meet another source's.
        if 'ns' in scopes or (not file_local and (scopes or internal)):
            return
        for name, is_function in declared_names(statement[1:] if words and words[0] == 'static' else statement):
            names[name] = names.get(name, False) or (is_function and (internal or not file_local))

    while i < len(toks):
        kind, t = toks[i]
        if t == 'namespace' and not statement:
            j, name = i + 1, None
            while j < len(toks) and toks[j][1] not in ('{', ';', '='):
                name, j = toks[j][1], j + 1
            if j < len(toks) and toks[j][1] == '{':
                scopes.append('ns' if name else 'anon')
                i = j + 1
                continue
        if t == '}':
            if scopes:
                scopes.pop()
            statement, i = [], i + 1
            continue
        if t == '{' and parens > 0:
            # A braced value inside a parameter list or a call: part of the statement.
            depth, i = 1, i + 1
            while i < len(toks) and depth:
                depth += {'{': 1, '}': -1}.get(toks[i][1], 0)
                i += 1
            statement.append(('p', '{}'))
            continue
        if t == '{':
            parens = 0
            note(statement)
            depth, i = 1, i + 1
            while i < len(toks) and depth:
                depth += {'{': 1, '}': -1}.get(toks[i][1], 0)
                i += 1
            # A class body or a braced initializer ends at its ';'; a function body ends here.
            words = [w for _, w in statement]
            if words and (words[0] in ('struct', 'class', 'enum', 'union') or words[-1] == '=' or '(' not in words):
                while i < len(toks) and toks[i][1] != ';':
                    i += 1
                i += 1
            statement = []
            continue
        if t == ';':
            parens = 0
            note(statement)
            statement, i = [], i + 1
            continue
        if t == 'extern' and i + 1 < len(toks) and toks[i + 1][0] == 's':
            i += 2
            continue
        parens += {'(': 1, ')': -1}.get(t, 0)
        statement.append((kind, t))
        i += 1
    return names


def programs(root):
    """Each unity target and its groupable sources: the library, then one test program per folder."""
    src = root / 'src'
    library = sorted(p for p in src.rglob('*.cpp') if p != src / 'app' / 'StandaloneApp.cpp')
    yield 'library', 'lib', library
    for folder in sorted(p for p in (root / 'tests').iterdir() if p.is_dir()):
        if folder.name in ('support', 'tsan', 'fixtures'):
            continue
        sources = sorted(folder.rglob('*.cpp'))
        if sources:
            yield 'tests', folder.name, sources


def global_functions(root):
    """The functions that headers and sources declare in the global namespace."""
    names = set()
    for base in ('src', 'tests'):
        for path in (root / base).rglob('*'):
            if path.suffix in ('.h', '.cpp') and 'fixtures' not in path.relative_to(root).parts[1:2]:
                names |= {n for n, is_function in scan(path, file_local=False).items() if is_function}
    return names


def area(root, path):
    """Sources are grouped with their neighbours: the same subsystem folder (src/x or tests/x)."""
    return path.relative_to(root).parts[:2]


def make_groups(root):
    globals_ = global_functions(root)
    groups, alone = [], []
    for kind, program, sources in programs(root):
        open_groups = []   # [area, [paths], set(names)]
        count = 0
        for path in sources:
            names = scan(path)
            hazards = sorted(n for n, is_function in names.items() if is_function and n in globals_)
            if hazards:
                alone.append((path, hazards))
                continue
            # Sources of a group share their using-directives, so none brings a namespace to another.
            where = (area(root, path), frozenset(n for n in names if n.startswith(DIRECTIVE)))
            names = {n: f for n, f in names.items() if not n.startswith(DIRECTIVE)}
            target = next((g for g in open_groups if g[0] == where and len(g[1]) < GROUP_SIZE
                           and not (g[2] & names.keys())), None)
            if target is None:
                count += 1
                target = [where, [], set(), f'{program}_{count:02d}']
                open_groups.append(target)
                groups.append((kind, target))
            target[1].append(path)
            target[2] |= names.keys()
    return [(kind, g[3], g[1]) for kind, g in groups if len(g[1]) > 1], alone


def write(root, out):
    groups, alone = make_groups(root)
    lines = ['# Written by scripts/unity/unity_groups.py --write: the sources compiled together in the unity',
             '# build, grouped so that no two of a group declare one name at file scope or use different',
             '# namespaces there. Sources in no group compile on their own.', '']
    for path, hazards in alone:
        lines.append(f'# alone: {path.relative_to(root)} (its {", ".join(hazards)} shares its name with a global function)')
    if alone:
        lines.append('')
    for kind, name, paths in groups:
        lines.append(f'glimmerode_unity_group({kind} {name}')
        lines += [f'    {p.relative_to(root)}' for p in paths]
        lines.append(')')
    out.write_text('\n'.join(lines) + '\n')
    print(f'{out}: {len(groups)} groups of {sum(len(p) for _, _, p in groups)} sources, {len(alone)} alone')


def check(root, cmake_file):
    text = cmake_file.read_text()
    globals_ = global_functions(root)
    failures = []
    for match in re.finditer(r'glimmerode_unity_group\((\w+) (\w+)\n(.*?)\)', text, re.S):
        paths = [root / p.strip() for p in match.group(3).split()]
        seen, directives = {}, None
        for path in paths:
            if not path.exists():
                failures.append(f'{match.group(2)}: {path.relative_to(root)} no longer exists')
                continue
            names = scan(path)
            own = sorted(n[len(DIRECTIVE):] for n in names if n.startswith(DIRECTIVE))
            if directives is None:
                directives = (path.relative_to(root), own)
            elif own != directives[1]:
                failures.append(f'{match.group(2)}: {path.relative_to(root)} and {directives[0]} use different '
                                f'namespaces at file scope ({", ".join(own) or "none"} against '
                                f'{", ".join(directives[1]) or "none"})')
            for name, is_function in names.items():
                if name.startswith(DIRECTIVE):
                    continue
                if name in seen:
                    failures.append(f'{match.group(2)}: {path.relative_to(root)} and {seen[name]} both declare '
                                    f'the name \'{name}\' at file scope')
                else:
                    seen[name] = path.relative_to(root)
                if is_function and name in globals_:
                    failures.append(f'{match.group(2)}: {path.relative_to(root)} declares a file-local function '
                                    f'\'{name}\', the name of a global function')
    for failure in failures:
        print(failure)
    if failures:
        print('Regroup with: python3 scripts/unity/unity_groups.py --write')
        return 1
    print('every unity group holds')
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--write', action='store_true')
    parser.add_argument('--check', action='store_true')
    parser.add_argument('--root', default=str(pathlib.Path(__file__).resolve().parents[2]))
    parser.add_argument('--groups', default=None, help='the groups file (default cmake/UnityGroups.cmake)')
    args = parser.parse_args()
    root = pathlib.Path(args.root).resolve()
    groups_file = pathlib.Path(args.groups) if args.groups else root / 'cmake' / 'UnityGroups.cmake'
    if args.write:
        write(root, groups_file)
        return 0
    return check(root, groups_file)


if __name__ == '__main__':
    sys.exit(main())
