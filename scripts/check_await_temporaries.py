#!/usr/bin/env python3
"""Refuses the statement shapes that GCC 12 miscompiles around co_await.

In a statement that holds a co_await, GCC 12 destroys some temporaries twice (a double free or a
use after free under the sanitizers, heap corruption in a release build):
  - a lambda that captures anything by value other than `this`, whatever it is passed to;
  - an object made by aggregate initialisation: `Params{a, b}`, `f({a, b})`, `f({.x = a})`,
    `f({})` when members have default initialisers, and `Params a{co_await f()}`.
Captures by reference, `[this]`, captureless lambdas, constructor calls and named objects are
compiled correctly. The cure is always the same: build the object in a statement of its own and
hand the named object to the co_await statement.

A text check cannot tell an aggregate from a class with constructors, so every brace initialiser
inside a co_await statement is refused; `Params(a, b)` (parenthesised aggregate initialisation)
is the same fault but looks like a constructor call and is not caught here.

Usage: check_await_temporaries.py [folder or file ...]   (default: src tests bench)
"""
import pathlib
import re
import sys

SOURCE_SUFFIXES = {".cpp", ".h", ".hpp", ".cc"}
WHY = ("GCC 12 destroys the by-value captures of a lambda, and the members of a brace-initialised "
       "temporary, twice when they are made in a statement that holds co_await; build the object "
       "as a named variable in a statement of its own first, e.g. "
       "`auto job = [a, b] {...}; co_await QtConcurrent::run(job);`")

TOKEN = re.compile(r"""
    (?P<ident>[A-Za-z_][A-Za-z0-9_]*)
  | (?P<number>\.?[0-9](?:[0-9A-Za-z_.']|[eEpP][+-])*)
  | (?P<punct>::|->\*?|\.\.\.|&&|\|\||<<=?|>>=?|[-+*/%^&|!=<>]=|\+\+|--|[][(){};,.?:~!<>=+\-*/%^&|#])
""", re.VERBOSE)

# Tokens after which `[` starts a lambda rather than a subscript.
LAMBDA_LEADERS = {"(", ",", "=", "{", ";", "}", ":", "?", "return", "co_await", "co_return",
                  "co_yield", "throw", "&&", "||", "!", "+", "-", "*", "/", "<<", ">>",
                  "==", "!=", "+=", "-=", "|=", "&=", "<=", ">=", "|", "^", "%", "case", "else"}
CONTROL_KEYWORDS = {"if", "while", "for", "switch", "catch"}
# Tokens after which `{` opens a block (or a function body), not a brace initialiser.
BLOCK_LEADERS = {")", ";", "{", "}", "else", "do", "try", "const", "override", "final",
                 "noexcept", "mutable", ":"}


def blank_comments_and_literals(text):
    """Replaces comments and the insides of string and character literals by blanks, keeping
    every offset and line break, so that brackets inside them are not counted."""
    out = []
    i, n = 0, len(text)
    while i < n:
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(text[i])
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i)
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""' + re.sub(r"[^\n]", " ", text[i + 2:j]))
            i = j
        elif text[i] in "\"'":
            quote = text[i]
            if quote == "'" and i > 0 and text[i - 1].isalnum():  # digit separator
                out.append(quote)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != quote and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(quote + " " * (j - i - 1) + quote)
            i = j + 1
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def tokenize(code):
    tokens = []
    for m in TOKEN.finditer(code):
        tokens.append((m.group(0), m.start()))
    return tokens


class Source:
    def __init__(self, path, text):
        self.path = path
        self.text = text
        code = blank_comments_and_literals(text)
        # Preprocessor lines hold no statements.
        code = re.sub(r"(?m)^[ \t]*#.*(?:\\\n.*)*", lambda m: re.sub(r"[^\n]", " ", m.group(0)), code)
        self.tokens = tokenize(code)
        self.words = [t for t, _ in self.tokens]
        self.match = self.match_brackets()
        self.lambdas = self.find_lambdas()  # introducer index -> body open index
        self.lambda_bodies = {body: intro for intro, body in self.lambdas.items() if body is not None}

    def line(self, index):
        return self.text.count("\n", 0, self.tokens[index][1]) + 1

    def match_brackets(self):
        pairs = {"(": ")", "[": "]", "{": "}"}
        match, stack = {}, []
        for i, word in enumerate(self.words):
            if word in pairs:
                stack.append(i)
            elif word in (")", "]", "}"):
                # An unbalanced file is left to the compiler; match what can be matched.
                while stack and pairs[self.words[stack[-1]]] != word:
                    stack.pop()
                if stack:
                    j = stack.pop()
                    match[i], match[j] = j, i
        return match

    def find_lambdas(self):
        lambdas = {}
        words = self.words
        for i, word in enumerate(words):
            if word != "[" or i not in self.match:
                continue
            prev = words[i - 1] if i > 0 else ";"
            if prev == "[" or (i + 1 < len(words) and words[i + 1] == "["):
                continue  # attribute
            if prev not in LAMBDA_LEADERS:
                continue
            close = self.match[i]
            after = words[close + 1] if close + 1 < len(words) else ""
            if after not in ("(", "{", "<", "mutable", "->", "constexpr", "noexcept"):
                continue
            j = close + 1
            body = None
            while j < len(words):
                if words[j] == "{":
                    body = j
                    break
                if words[j] in ("(", "[") and j in self.match:
                    j = self.match[j] + 1
                    continue
                if words[j] in (";", ")", "}", ","):
                    break
                j += 1
            lambdas[i] = body
        return lambdas

    def statement_bounds(self, k):
        """First and one-past-last token of the full statement that holds token k, staying inside
        the innermost block or lambda body that holds it."""
        words = self.words
        i = k - 1
        start = 0
        while i >= 0:
            w = words[i]
            if w in (")", "]", "}") and i in self.match:
                if w == "}" and self.is_block(self.match[i]):
                    start = i + 1
                    break
                i = self.match[i] - 1
                continue
            if w == ";":
                start = i + 1
                break
            if w == "{" and (self.is_block(i) or i in self.lambda_bodies):
                start = i + 1
                break
            if w == "(" and i > 0 and words[i - 1] in CONTROL_KEYWORDS:
                start = i + 1
                break
            i -= 1
        j = k + 1
        end = len(words)
        while j < len(words):
            w = words[j]
            if w in ("(", "[", "{") and j in self.match:
                if w == "{" and self.is_block(j) and j not in self.lambda_bodies:
                    end = j
                    break
                j = self.match[j] + 1
                continue
            if w in (";", ")", "]", "}"):
                end = j
                break
            j += 1
        return start, end

    def is_block(self, open_index):
        if open_index in self.lambda_bodies:
            return False
        prev = self.words[open_index - 1] if open_index > 0 else ";"
        return prev in BLOCK_LEADERS

    def problems(self):
        words = self.words
        found = {}
        for k, word in enumerate(words):
            if word != "co_await" or (k > 0 and words[k - 1] == "operator"):
                continue
            start, end = self.statement_bounds(k)
            i = start
            while i < end:
                w = words[i]
                if w == "[" and i in self.lambdas:
                    captures = self.by_value_captures(i)
                    if captures:
                        found.setdefault(self.line(i), f"lambda captures {', '.join(captures)} by value")
                    body = self.lambdas[i]
                    i = self.match[body] + 1 if body is not None and body in self.match else self.match[i] + 1
                    continue
                if w == "{" and not self.is_block(i):
                    found.setdefault(self.line(i), "brace-initialised object")
                    i += 1
                    continue
                i += 1
        return sorted(found.items())

    def by_value_captures(self, intro):
        inner = self.words[intro + 1:self.match[intro]]
        captures, current, depth = [], [], 0
        for w in inner:
            if w in ("(", "[", "{", "<"):
                depth += 1
            elif w in (")", "]", "}", ">"):
                depth -= 1
            if w == "," and depth == 0:
                captures.append(current)
                current = []
            else:
                current.append(w)
        if current:
            captures.append(current)
        by_value = []
        for capture in captures:
            if not capture or capture[0] in ("&", "&&") or capture == ["this"]:
                continue
            by_value.append("".join(capture[:2]) if capture[0] == "*" else capture[0])
        return by_value


# Shapes the probes showed miscompiled (refused) and compiled correctly (accepted); the check
# tests itself on them before it looks at the tree, so a change to it cannot go blind.
REFUSED = [
    "QImage image = co_await QtConcurrent::run([path, request] { return decode(path, request); });",
    "co_await run(std::function<int()>([this, name]() { return name.size(); }));",
    "const int n = 1 + co_await [text]() -> QCoro::Task<int> { co_return text.size(); }();",
    "if (co_await store.find([=](const Memo& m) { return m.id == id; })) {}",
    "co_await later([copy = *this] {});",
    "co_await later([*this] {});",
    "co_await store.addMemo(MemoCreation{spaceId, content});",
    "co_await store.addMemo({.spaceId = spaceId, .content = content});",
    "co_await table.select(tx, filter, {}, 1);",
    "Params params{co_await loadName(), spaceId};",
    "co_return Reply{co_await loadName()};",
    "co_await QtConcurrent::run(\n    [folder] {\n        QDir(folder).removeRecursively();\n    });",
]
ACCEPTED = [
    "auto job = [path, request] { return decode(path, request); }; co_await QtConcurrent::run(job);",
    "co_await m_database.transaction([&](DatabaseTransaction& tx) -> QCoro::Task<> { Row row{a, b}; co_await write(tx, std::move(row)); });",
    "co_await QtConcurrent::run([this, &items] { return items.size(); });",
    "co_await QtConcurrent::run([] { return 1; });",
    "const MemoCreation creation{spaceId, content}; co_await store.addMemo(creation);",
    "co_await table.select(tx, filter, std::vector<SqlOrder>(), 1); int values[] = {1, 2};",
    "Awaiter operator co_await() const { return Awaiter{m_state}; }",
    "if (co_await ready()) { Reply reply{name}; use(reply); }",
    "for (const auto& item : items) { co_await send(item); }",
    "auto x = std::int64_t{1'000}; co_await wait(); // co_await f([s] {}) in a comment",
    "const QString text = \"co_await f({a})\"; co_await g(text);",
]


def self_test():
    wrong = []
    for snippet in REFUSED:
        code = "QCoro::Task<> f() {\n" + snippet + "\n}\n"
        if not Source(pathlib.Path("refused.cpp"), code).problems():
            wrong.append("not refused: " + snippet)
    for snippet in ACCEPTED:
        code = "QCoro::Task<> f() {\n" + snippet + "\n}\n"
        problems = Source(pathlib.Path("accepted.cpp"), code).problems()
        if problems:
            wrong.append(f"refused ({problems[0][1]}): " + snippet)
    for line in wrong:
        print("check_await_temporaries self-test: " + line, file=sys.stderr)
    return not wrong


def source_files(arguments):
    for argument in arguments:
        path = pathlib.Path(argument)
        if path.is_dir():
            yield from sorted(p for p in path.rglob("*") if p.suffix in SOURCE_SUFFIXES and p.is_file())
        elif path.is_file():
            yield path


def main(argv):
    root = pathlib.Path(__file__).resolve().parent.parent
    if not self_test():
        return 2
    arguments = argv[1:] or [str(root / folder) for folder in ("src", "tests", "bench")]
    failures = 0
    for path in source_files(arguments):
        text = path.read_text(encoding="utf-8", errors="replace")
        if "co_await" not in text:
            continue
        for line, what in Source(path, text).problems():
            shown = path.relative_to(root) if path.is_relative_to(root) else path
            print(f"{shown}:{line}: {what} in a statement that holds co_await", file=sys.stderr)
            failures += 1
    if failures:
        print(f"\n{failures} statement(s) refused. {WHY}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
