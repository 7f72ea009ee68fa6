"""The page's build rebuilds for ASYNCIFY only the functions that cmake/web_asyncify_only.txt
names. Emscripten takes a name that matches nothing without a word, and the page then freezes
or traps at the first wait that goes through the renamed function: so every name in the list
must still be a function defined in the game's sources (src/), with the same parameters where
the list gives them. And a function left out of the list that a wait goes through is resumed
from its start, drawing again what it drew before the wait: so every function of the sources
that calls one on the list, or a JavaScript function the game awaits (EM_ASYNC_JS), must be on
it too (calls through a function pointer are not seen)."""

import fnmatch
import os
import re
import sys
import unittest

SOURCE = os.environ.get("QUIVARA_SOURCE_DIR",
                        os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
LIST = os.path.join(SOURCE, "cmake", "web_asyncify_only.txt")

# A definition as clang-format leaves it: a return type, the name, its parameters (over
# several lines at most), then the body's brace. Declarations end in ';' and are not taken.
DEFINITION = re.compile(
    r"^[A-Za-z_][\w:<>,\s\*&\[\]]*?[\s\*&](?P<name>[A-Za-z_]\w*)\((?P<params>[^()]*)\)\s*"
    r"(?:const\s*)?(?:noexcept\s*)?\{", re.M)


def parameter_type(parameter):
    """'const char* path' -> 'char const*', 'LoadFailures& failures' -> 'LoadFailures&':
    the type as the demangled names of Emscripten's list write it."""
    parameter = re.sub(r"\s*=.*$", "", parameter.strip())
    # Drop the parameter's name, when there is one after the type.
    match = re.match(r"^(.*?[\w\*&>\]])\s*\b([A-Za-z_]\w*)$", parameter)
    if match and re.search(r"[\w>]", match.group(1)) and match.group(1).strip() not in (
            "const", "unsigned", "signed", "struct"):
        parameter = match.group(1)
    parameter = re.sub(r"\s+", " ", parameter).strip()
    parameter = re.sub(r"^const (\w[\w:]*)", r"\1 const", parameter)
    return re.sub(r"\s*([\*&])", r"\1", parameter)


def signature(name, params):
    types = [parameter_type(p) for p in params.split(",") if p.strip() and p.strip() != "void"]
    return "%s(%s)" % (name, ", ".join(types))


def sources(root):
    """The text of every C++ file of src/, its comments blanked out."""
    for folder, _, files in os.walk(os.path.join(root, "src")):
        for file in files:
            if file.endswith((".cpp", ".h")):
                with open(os.path.join(folder, file), encoding="utf-8") as f:
                    yield re.sub(r"//[^\n]*|/\*.*?\*/", " ", f.read(), flags=re.S)


def definitions(root):
    """(signature, body) of every function defined in src/."""
    for text in sources(root):
        for m in DEFINITION.finditer(text):
            if m.group("name") in ("if", "for", "while", "switch", "return"):
                continue
            depth, end = 1, m.end()
            while depth and end < len(text):
                depth += {"{": 1, "}": -1}.get(text[end], 0)
                end += 1
            yield signature(m.group("name"), m.group("params")), text[m.end():end]


def defined_functions(root):
    return {function for function, _ in definitions(root)}


# A JavaScript function the game awaits (the browser's turn, a sleep): the way out of a wait.
SLEEPER = re.compile(r"\bEM_ASYNC_JS\(\s*\w+\s*,\s*(\w+)")


def sleepers(root):
    return {m.group(1) for text in sources(root) for m in SLEEPER.finditer(text)}


def base_name(pattern):
    """'*loadPicture(*)' -> 'loadPicture', the name a call is written with."""
    return pattern.lstrip("*").split("(")[0].split("::")[-1]


def unlisted_callers(names, root):
    """The functions of src/ that call a listed function or a sleeper without being listed:
    a wait that reaches the browser through one of them cannot be resumed."""
    waiting = {base_name(n) for n in names} | sleepers(root)
    found = []
    for function, body in definitions(root):
        called = {c for c in re.findall(r"\b([A-Za-z_]\w*)\s*\(", body) if c in waiting}
        called.discard(function.split("(")[0])
        if called and unmatched(names, [function]) == names:
            found.append("%s (calls %s)" % (function, ", ".join(sorted(called))))
    return sorted(found)


def listed_names(path):
    with open(path, encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip() and not line.startswith("#")]


def unmatched(names, functions):
    """The listed names that no defined function matches, with '*' as Emscripten reads it."""
    def matches(pattern, function):
        # A name without parameters is a C name, such as main.
        if "(" not in pattern:
            return fnmatch.fnmatchcase(function.split("(")[0], pattern)
        # A leading '*' also stands for a namespace ('(anonymous namespace)::').
        return fnmatch.fnmatchcase(function, pattern.lstrip("*")) or (
            pattern.startswith("*") and fnmatch.fnmatchcase(function, pattern))
    return [n for n in names if not any(matches(n, f) for f in functions)]


class AsyncifyListTest(unittest.TestCase):
    def test_the_reader_finds_definitions_as_the_list_writes_them(self):
        functions = defined_functions(SOURCE)
        # A few the game cannot do without, in both of their written forms.
        for known in ("waitForClick()", "main(int, char**)", "loadRemainingAssets(LoadFailures&)",
                      "pauseShowingFrame(double)"):
            self.assertIn(known, functions)
        self.assertEqual(parameter_type("const char* path"), "char const*")
        self.assertEqual(unmatched(["*renamedAway(*)", "waitForEvent(*)", "main", "mian",
                                    "loadRemainingAssets(int)"], functions),
                         ["*renamedAway(*)", "mian", "loadRemainingAssets(int)"])

    def test_every_caller_of_a_listed_function_is_listed(self):
        # The finder of callers, on functions as the sources write them.
        self.assertEqual(base_name("*loadPicture(*)"), "loadPicture")
        self.assertIn("yieldToBrowser", sleepers(SOURCE))
        names = listed_names(LIST)
        self.assertIn("waitForClick() (calls waitForEvent)",
                      unlisted_callers([n for n in names if n != "waitForClick()"], SOURCE))
        missing = unlisted_callers(names, SOURCE)
        self.assertEqual(missing, [], "functions that reach a wait of the page but are not in "
                         "%s: %s" % (os.path.relpath(LIST, SOURCE), "; ".join(missing)))

    def test_every_name_in_the_list_is_a_function_of_the_sources(self):
        names = listed_names(LIST)
        self.assertTrue(names)
        missing = unmatched(names, defined_functions(SOURCE))
        self.assertEqual(missing, [], "names in %s that no function of src/ has (renamed or "
                         "removed?): %s" % (os.path.relpath(LIST, SOURCE), ", ".join(missing)))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
