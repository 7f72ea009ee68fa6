"""The page's build rebuilds for ASYNCIFY only the functions that cmake/web_asyncify_only.txt
names. Emscripten takes a name that matches nothing without a word, and the page then freezes
or traps at the first wait that goes through the renamed function: so every name in the list
must still be a function defined in the game's sources (src/), with the same parameters where
the list gives them. And a function that calls a listed one is on the way to a wait itself:
left out of the list, the page traps ("unreachable") the first time it waits through it."""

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


def body_at(text, brace):
    """The text of the braces that open at `brace`."""
    depth = 0
    for i in range(brace, len(text)):
        depth += {"{": 1, "}": -1}.get(text[i], 0)
        if depth == 0:
            return text[brace + 1:i]
    return text[brace + 1:]


def definitions(root):
    """{signature: body} of every function defined in src/."""
    found = {}
    for folder, _, files in os.walk(os.path.join(root, "src")):
        for file in files:
            if file.endswith((".cpp", ".h")):
                with open(os.path.join(folder, file), encoding="utf-8") as f:
                    text = f.read()
                for m in DEFINITION.finditer(text):
                    if m.group("name") not in ("if", "for", "while", "switch", "return"):
                        found[signature(m.group("name"), m.group("params"))] = body_at(
                            text, m.end() - 1)
    return found


def defined_functions(root):
    return set(definitions(root))


def sleeping_functions(root):
    """What gives the page back to the browser: the game's EM_ASYNC_JS functions, and
    Emscripten's own sleep."""
    found = {"emscripten_sleep"}
    for folder, _, files in os.walk(os.path.join(root, "src")):
        for file in files:
            if file.endswith((".cpp", ".h")):
                with open(os.path.join(folder, file), encoding="utf-8") as f:
                    found.update(re.findall(r"\bEM_ASYNC_JS\(\s*[^,]+,\s*(\w+)", f.read()))
    return found


def callers_left_out(names, functions, sleeping=()):
    """The defined functions that call a function the list names (or one that sleeps) but are
    not named themselves."""
    def listed(function):
        return len(unmatched(names, [function])) < len(names)
    def calls(body, names):
        return any(re.search(r"\b%s\s*\(" % re.escape(n), body) for n in names)
    # Whatever calls a function that waits waits too, however far down the wait is.
    waiting = {f.split("(")[0] for f in functions if listed(f)} | set(sleeping)
    while True:
        more = {f.split("(")[0] for f, body in functions.items() if calls(body, waiting)}
        if more <= waiting:
            break
        waiting |= more
    return sorted(f for f, body in functions.items() if not listed(f) and calls(body, waiting))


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

    def test_the_callers_of_a_listed_function_are_found(self):
        functions = {"waitForClick()": "", "runWinScreen()": "finishEndScreen(x);",
                     "finishEndScreen(int)": "flip(); waitForClick();", "flip()": ""}
        self.assertEqual(callers_left_out(["waitForClick()", "runWinScreen()"], functions),
                         ["finishEndScreen(int)"])
        functions["waitForClick()"] = "sleepUntilPressed(500);"
        self.assertEqual(callers_left_out(["runWinScreen()"], functions, ["sleepUntilPressed"]),
                         ["finishEndScreen(int)", "waitForClick()"])
        self.assertIn("yieldToBrowser", sleeping_functions(SOURCE))

    def test_every_caller_of_a_listed_function_is_listed(self):
        left_out = callers_left_out(listed_names(LIST), definitions(SOURCE),
                                    sleeping_functions(SOURCE))
        self.assertEqual(left_out, [], "functions of src/ on the way to a wait that %s does not "
                         "name: %s" % (os.path.relpath(LIST, SOURCE), ", ".join(left_out)))

    def test_every_name_in_the_list_is_a_function_of_the_sources(self):
        names = listed_names(LIST)
        self.assertTrue(names)
        missing = unmatched(names, defined_functions(SOURCE))
        self.assertEqual(missing, [], "names in %s that no function of src/ has (renamed or "
                         "removed?): %s" % (os.path.relpath(LIST, SOURCE), ", ".join(missing)))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
