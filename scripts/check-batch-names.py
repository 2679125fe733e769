#!/usr/bin/env python3
"""Fails when two files of one library or test program define the same file-scope name.

The libraries and test programs compile their sources in batches, several files to one translation unit
(cmake/IlvaneLibrary.cmake). A name local to a file (a member of an anonymous namespace, a static function or
variable at namespace scope) is then shared by every file of its batch, and a "using namespace" at namespace scope
reaches the files after it: a name that another file declares in that scope, and that the namespace named holds as
well (in the headers the directive's file includes), is then found twice. Which files share a batch changes
whenever a file is added, so the check takes every pair of batched files of a program, not only today's batches.

The configure step lists those files (batched_sources.txt in the build folder: a target and a path a line).

    scripts/check-batch-names.py build-test/batched_sources.txt

Prints one line per clash, naming the name and both files with their lines, and exits 1 when there is any.
"""
import bisect
import collections
import pathlib
import re
import sys

IDENTIFIER = re.compile(r"[A-Za-z_]\w*")
# Words that start a declaration but never name what it declares.
SPECIFIERS = {
    "static", "inline", "constexpr", "constinit", "const", "volatile", "extern", "thread_local", "mutable",
    "typename", "unsigned", "signed", "long", "short", "struct", "class", "union", "enum", "noexcept", "auto",
    "consteval", "virtual", "explicit", "friend", "register",
}
# Names that the test framework finds by argument-dependent lookup: each file overloads them for types of its own.
OVERLOADED_BY_TYPE = {"PrintTo"}


# Comments, literals and preprocessor lines: what strip_code blanks out.
NOT_CODE = re.compile(r"""
      (?P<directive>^[ \t]*\#(?:\\\n|\\.|[^\n\\])*)
    | //[^\n]*
    | /\*.*?\*/
    | (?:\b(?:u8|u|U|L)R|\bR)"(?P<delimiter>[^()\\ \n]{0,16})\(.*?\)(?P=delimiter)"
    | "(?:\\.|[^"\\\n])*"
    | (?<!\w)'(?:\\.|[^'\\\n])*'
""", re.M | re.S | re.X)


def blank(match):
    text = match.group(0)
    kept = text[0] + text[-1] if text[0] in "\"'" and len(text) > 1 else ""
    body = "\n".join(" " * len(part) for part in (text[1:-1] if kept else text).split("\n"))
    return kept[:1] + body + kept[1:]


def strip_code(text):
    """The source with comments, string and character literals and preprocessor lines blanked out (newlines kept,
    so that offsets still give lines)."""
    return NOT_CODE.sub(blank, text)


def matching(code, i, open_char, close_char):
    """The index after the bracket that closes the one at i."""
    depth = 0
    for j in range(i, len(code)):
        if code[j] == open_char:
            depth += 1
        elif code[j] == close_char:
            depth -= 1
            if depth == 0:
                return j + 1
    return len(code)


def declared_name(declaration):
    """The name a namespace-scope declaration introduces, or None (a macro call such as TEST(...), an
    assertion, a declaration it cannot read)."""
    text = re.sub(r"\[\[.*?\]\]", " ", declaration)
    text = re.sub(r"^\s*template\s*<", "<", text)
    if text.startswith("<"):
        text = text[matching(text, 0, "<", ">"):]
    words = text.split()
    if not words or words[0] in ("static_assert", "using", "namespace", "typedef", "friend"):
        if words and words[0] == "using":
            alias = re.match(r"\s*using\s+(\w+)\s*=", text)
            return alias.group(1) if alias else None
        if words and words[0] == "typedef":
            names = IDENTIFIER.findall(text)
            return names[-1] if names else None
        return None
    kind = re.match(r"\s*(?:(?:static|inline|constexpr|const)\s+)*(?:struct|class|union|enum(?:\s+class|\s+struct)?)"
                    r"\s+(?:\[\[.*?\]\]\s*)?(\w+)\s*(?:final\s*)?(?:[:{;]|$)", text)
    if kind:
        return kind.group(1)
    # The name is the last identifier before the first "(", "=", "{", "[" or ";" outside template brackets.
    depth = 0
    head_end = len(text)
    for j, ch in enumerate(text):
        if ch == "<":
            depth += 1
        elif ch == ">" and depth:
            depth -= 1
        elif depth == 0 and ch in "(={[;":
            head_end = j
            break
    head = text[:head_end]
    if re.search(r"\boperator\b", head):
        return None
    names = [w for w in IDENTIFIER.findall(re.sub(r"<[^<>]*>", " ", head)) if w not in SPECIFIERS]
    # A declaration names a type, then itself: a lone word before "(" is a macro's call.
    if len(names) < 2 or "::" in head.split(names[-1])[-1] or head.rstrip().endswith("::" + names[-1]):
        return None
    return names[-1]


class Declarations:
    """What one source declares at namespace scope: names (name, line, scope, local: in an anonymous namespace or
    static), the using-directives (namespace, line, scope) and the files it includes."""

    def __init__(self, path):
        text = pathlib.Path(path).read_text(errors="replace")
        self.includes = INCLUDE.findall(text)
        self.names = []
        self.directives = []
        self._code = strip_code(text)
        self._line_starts = [0] + [m.end() for m in re.finditer("\n", self._code)]
        # Where each brace closes (after it), one pass over the file.
        self._closing = {}
        opened = []
        for brace in BRACE.finditer(self._code):
            if brace.group() == "{":
                opened.append(brace.start())
            elif opened:
                self._closing[opened.pop()] = brace.end()
        self._scan(0, len(self._code), (), False)
        del self._code, self._closing

    def _line(self, offset):
        return bisect.bisect_right(self._line_starts, offset)

    def _scan(self, start, end, scope, anonymous):
        code = self._code
        i = declaration_start = start
        while True:
            found = PUNCTUATION.search(code, i, end)
            if not found:
                return
            i = found.start()
            if code[i] == "}":
                i += 1
                declaration_start = i
                continue
            declaration = code[declaration_start:i]
            stripped = declaration.strip()
            offset = declaration_start + len(declaration) - len(declaration.lstrip())
            if code[i] == "{":
                close = self._closing.get(i, end)
                space = NAMESPACE.fullmatch(stripped)
                if space or EXTERN_BLOCK.fullmatch(stripped):
                    name = space.group(1) if space else None
                    inner = scope + tuple(name.split("::")) if name else scope
                    self._scan(i + 1, close - 1, inner, anonymous or (space is not None and name is None))
                    i = declaration_start = close
                    continue
                # A body or an initializer: the declaration goes on to its ";" unless a function body ended it.
                if DECLARATOR_TAIL.match(code, close, end) and not FUNCTION_HEAD_END.search(stripped):
                    semicolon = code.index(";", close)
                    declaration = code[declaration_start:semicolon]
                    i = semicolon
                else:
                    i = close - 1
                    declaration = stripped
            directive = DIRECTIVE.fullmatch(stripped)
            if directive:
                self.directives.append((directive.group(1), self._line(offset), scope))
            else:
                name = declared_name(declaration)
                if name and name not in OVERLOADED_BY_TYPE:
                    local = anonymous or bool(STATIC.match(declaration))
                    self.names.append((name, self._line(offset), scope, local))
            i += 1
            declaration_start = i


INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
PUNCTUATION = re.compile(r"[;{}]")
BRACE = re.compile(r"[{}]")
NAMESPACE = re.compile(r"(?:inline\s+)?namespace(?:\s+([\w:]+))?")
EXTERN_BLOCK = re.compile(r'extern\s+"\s*"')
DECLARATOR_TAIL = re.compile(r"\s*[\w\s,*&]*;")
FUNCTION_HEAD_END = re.compile(r"\)\s*(?:const\s*)?(?:noexcept\s*)?(?:->[^{]*)?$")
DIRECTIVE = re.compile(r"using\s+namespace\s+([\w:]+)")
STATIC = re.compile(r"\s*(?:template\s*<[^{;]*>\s*)?(?:\[\[.*?\]\]\s*)?static\b")


class Sources:
    """Declarations of the sources and of the headers they include, each file read once."""

    def __init__(self):
        self._files = {}

    def get(self, path):
        if path not in self._files:
            self._files[path] = Declarations(path)
        return self._files[path]

    def included(self, path):
        """The headers the file includes, directly or not, found beside it or below a folder above it (the
        include paths start at the repository's root)."""
        seen, todo = set(), [pathlib.Path(path)]
        while todo:
            current = todo.pop()
            for include in self.get(current).includes:
                for folder in [current.parent, *current.parent.parents]:
                    header = folder / include
                    if header.is_file():
                        if header not in seen:
                            seen.add(header)
                            todo.append(header)
                        break
        return seen

    def nominated(self, path, directive):
        """The namespace that "using namespace NAME" at SCOPE of the file names (looked up from that scope
        outwards, as the compiler does), and the names its headers declare there; None when they declare none."""
        namespace, _, scope = directive
        wanted = tuple(namespace.split("::"))
        members = collections.defaultdict(set)
        for header in self.included(path):
            for name, _, declared_in, _ in self.get(header).names:
                members[declared_in].add(name)
        for n in range(len(scope), -1, -1):
            if scope[:n] + wanted in members:
                return scope[:n] + wanted, members[scope[:n] + wanted]
        return None, set()


def common_scope(first, second):
    n = 0
    while n < min(len(first), len(second)) and first[n] == second[n]:
        n += 1
    return first[:n]


def check(manifest):
    targets = collections.defaultdict(list)
    for line in pathlib.Path(manifest).read_text().splitlines():
        if line.strip():
            target, path = line.split("\t", 1)
            targets[target].append(path)
    sources = Sources()
    clashes = []
    for target, paths in sorted(targets.items()):
        # A name local to two files.
        seen = {}
        for path in paths:
            for name, line, scope, local in sources.get(path).names:
                key = "::".join(scope + (name,))
                if not local:
                    continue
                if key in seen and seen[key][0] != path:
                    other, other_line = seen[key]
                    clashes.append(f"{path}:{line}: '{key}' is also a file-scope name of {other}:{other_line}, "
                                   f"compiled with it in {target}")
                else:
                    seen.setdefault(key, (path, line))
        # A name of one file that another file's using-directive brings into the same scope: the directive's names
        # count as declared in the namespace that holds both it and the namespace it names, where an unqualified
        # use then finds two.
        reported = set()
        for path in paths:
            for directive in sources.get(path).directives:
                namespace, members = sources.nominated(path, directive)
                if namespace is None or common_scope(directive[2], namespace) != directive[2]:
                    continue
                for other in paths:
                    if other == path or any(d[0] == directive[0] for d in sources.get(other).directives):
                        continue
                    for name, line, scope, _ in sources.get(other).names:
                        if name in members and scope == directive[2] and (other, name) not in reported:
                            reported.add((other, name))
                            clashes.append(f"{other}:{line}: '{name}' is also in namespace {directive[0]}, which "
                                           f"'using namespace {directive[0]}' at {path}:{directive[1]} brings into "
                                           f"the files compiled after it in {target}")
    return clashes


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    clashes = check(sys.argv[1])
    for clash in clashes:
        print(clash)
    if clashes:
        print(f"{len(clashes)} file-scope names clash in batched sources (cmake/IlvaneLibrary.cmake)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
