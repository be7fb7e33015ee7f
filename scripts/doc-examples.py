#!/usr/bin/env python3
"""Every example of the front page and the task pages is one a test runs or
checks: each code block (fenced, or indented by four spaces) follows a
comment that says which, and this script holds each block to it.

    <!-- example: PATH -->           the block is the file PATH, byte for byte
    <!-- example: in PATH -->        the block is a run of PATH's lines (the
                                     same text at any one indent)
    <!-- example: commands -->       shell lines: the tree's programs exist,
                                     the flags given to them are ones they
                                     read, the presets are CMakePresets.json's
    <!-- example: session -->        tests/docs/sessions.sh runs the block
    <!-- example: outline PATH... -->  every name of the outline is an element
                                     or attribute of one of the files
    <!-- example: elements PATH -->  every XML element of the block is one of
                                     PATH's, with the same attributes and text
    <!-- example: declares -->       C# or VB6 declarations of functions the
                                     flat interface exports, with as many
                                     parameters as they take

    doc-examples.py [FILE.md...]     default: README.md and doc/*.md
    doc-examples.py --session PAGE N prints the page's Nth session (from 1)
    doc-examples.py --self-check     a one-byte change to any block held to
                                     a file must fail, and so must the
                                     drifted fixtures of tests/docs/drift/

Exit status 1 lists the blocks that fail and the ones without a comment.
"""
import glob
import json
import os
import re
import sys
import tempfile
import urllib.parse
import xml.etree.ElementTree as ElementTree

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MARKER = re.compile(r"^<!--\s*example:\s*(.*?)\s*-->\s*$")
FENCE = re.compile(r"^ {0,3}(```+|~~~+)")
LIST_ITEM = re.compile(r"^ {0,3}([-*+]|\d+[.)])\s")


def blocks(text):
    """(line number, the comments' markers, block text) for each code block."""
    lines = text.split("\n")
    found, marker, in_list, previous_blank = [], [], False, True
    i = 0
    while i < len(lines):
        line = lines[i]
        fence = FENCE.match(line)
        if fence:
            end = i + 1
            while end < len(lines) and not lines[end].lstrip().startswith(fence.group(1)):
                end += 1
            found.append((i + 1, marker, "\n".join(lines[i + 1:end]) + "\n"))
            marker, previous_blank, i = [], False, end + 1
            continue
        if not line.strip():
            previous_blank, i = True, i + 1
            continue
        if line.startswith("    ") and previous_blank and not in_list:
            end = i
            while end < len(lines) and (lines[end].startswith("    ") or not lines[end].strip()):
                end += 1
            while not lines[end - 1].strip():
                end -= 1
            body = "\n".join(l[4:] for l in lines[i:end]) + "\n"
            found.append((i + 1, marker, body))
            marker, previous_blank, i = [], False, end
            continue
        match = MARKER.match(line)
        if match:
            marker.append(match.group(1))
        elif LIST_ITEM.match(line):
            in_list = True
        elif previous_blank and not line.startswith(" "):
            in_list = False
        previous_blank, i = False, i + 1
    return found


def tree_file(path):
    path = urllib.parse.unquote(path)  # "%20" for a space, as in a link
    full = os.path.join(ROOT, path)
    if not os.path.isfile(full):
        raise LookupError(f"{path}: no such file in the tree")
    with open(full, encoding="utf-8") as handle:
        return handle.read()


def check_excerpt(body, path):
    want = body.rstrip("\n").split("\n")
    have = tree_file(path).split("\n")
    for start in range(len(have) - len(want) + 1):
        first = have[start]
        if not first.endswith(want[0]):
            continue
        indent = first[:len(first) - len(want[0])]
        if indent.strip():
            continue
        if all(have[start + k] == (indent + w if w else "") or (not w and not have[start + k].strip())
               for k, w in enumerate(want)):
            return
    raise LookupError(f"not a run of lines of {path}")


def presets():
    with open(os.path.join(ROOT, "CMakePresets.json"), encoding="utf-8") as handle:
        data = json.load(handle)
    return {kind: {p["name"] for p in data.get(kind, [])}
            for kind in ("configurePresets", "buildPresets", "testPresets", "workflowPresets")}


# Programs a command line may name besides the tree's own.
TOOLS = {"cmake", "ctest", "shelver", "python3", "bash", "echo"}


def check_commands(body):
    known = presets()
    problems = []
    text = re.sub(r"\\\n", " ", body)
    for line in text.split("\n"):
        line = re.sub(r"^\$ ", "", line.split(" #")[0]).strip()
        for command in filter(None, (c.strip() for c in re.split(r"&&|\|\||;", line))):
            words = command.split()
            while words and re.match(r"^[A-Z_]+=", words[0]):
                words = words[1:]
            if not words:
                continue
            program, arguments = words[0], words[1:]
            if "/" in program:
                path = os.path.join(ROOT, program)
                if not (os.path.isfile(path) and os.access(path, os.X_OK)):
                    problems.append(f"{program}: no such program in the tree")
                    continue
                script = open(path, encoding="utf-8").read()
                for word in arguments:
                    flag = word.strip("[]")
                    if flag.startswith("--") and flag not in script:
                        problems.append(f"{program}: does not read {flag}")
            elif program not in TOOLS:
                problems.append(f"{program}: not a program the pages may name")
            if program in ("cmake", "ctest"):
                kind = "testPresets" if program == "ctest" else "configurePresets"
                if "--build" in arguments:
                    kind = "buildPresets"
                if "--workflow" in arguments:
                    kind = "workflowPresets"
                for k, word in enumerate(arguments[:-1]):
                    if word == "--preset" and arguments[k + 1] not in known[kind]:
                        problems.append(f"{program}: no {kind[:-7]} preset {arguments[k + 1]}")
            for word in arguments:
                # A path of the tree named as an argument (not a built one).
                if re.match(r"^(examples|scripts|tests|fuzz|bench)/", word) and \
                        not os.path.exists(os.path.join(ROOT, word)):
                    problems.append(f"{word}: no such file in the tree")
            if program == "fuzz/run" and arguments and \
                    not os.path.isfile(os.path.join(ROOT, "fuzz", arguments[0] + ".cpp")):
                problems.append(f"fuzz/run: no target {arguments[0]}")
    if problems:
        raise LookupError("; ".join(problems))


def check_outline(body, paths):
    names = set()
    for path in paths:
        names |= set(re.findall(r"<(\w+)", tree_file(path)))
        names |= set(re.findall(r"\b(\w+)\s*=", tree_file(path)))
    # The outline's names are capitalised; its own words are not.
    missing = sorted(set(re.findall(r"\b[A-Z][A-Za-z]+\b", body)) - names)
    if missing:
        raise LookupError("names no file of the outline holds: " + ", ".join(missing))


def without_namespace(tree):
    for element in tree.iter():
        element.tag = element.tag.split("}")[-1]
    return tree


def same_attributes(package, snippet):
    """A package's $(var.NAME) stands for whatever its build passes."""
    if package.keys() != snippet.keys():
        return False
    for key, value in package.items():
        pattern = ".*".join(re.escape(part) for part in re.split(r"\$\(var\.\w+\)", value))
        if not re.fullmatch(pattern, snippet[key]):
            return False
    return True


def check_elements(body, path):
    try:
        snippet = without_namespace(ElementTree.fromstring("<snippet>" + body + "</snippet>"))
        package = without_namespace(ElementTree.fromstring(tree_file(path)))
    except ElementTree.ParseError as problem:
        raise LookupError(f"not XML: {problem}")
    for element in snippet.iter():
        if element is snippet or element.tag == "snippet":
            continue
        text = (element.text or "").strip()
        if not any(candidate.tag == element.tag and same_attributes(candidate.attrib, element.attrib) and
                   (candidate.text or "").strip() == text for candidate in package.iter()):
            shown = " ".join(f'{k}="{v}"' for k, v in element.attrib.items())
            raise LookupError(f"{path} holds no <{element.tag} {shown}>{text}")


def exports():
    found = {}
    for line in open(os.path.join(ROOT, "registrar/flat/shelverapi.def"), encoding="ascii"):
        match = re.match(r"^\s+(Shelver\w+)@(\d+)\s*$", line)
        if match:
            found[match.group(1)] = int(match.group(2)) // 4
    return found


def check_declares(body):
    known = exports()
    text = re.sub(r"\s_\n", " ", body)  # VB6 line continuations
    declared = re.findall(r"\bextern\s+\w+\s+(\w+)\s*\(([^)]*)\)", text)
    declared += re.findall(r"\bDeclare\s+Function\s+(\w+)\s+Lib\s+\"[^\"]+\"\s*\(([^)]*)\)", text)
    if not declared:
        raise LookupError("declares no function")
    for name, parameters in declared:
        count = len([p for p in parameters.split(",") if p.strip()])
        if name not in known:
            raise LookupError(f"{name} is not exported")
        if count != known[name]:
            raise LookupError(f"{name}: {count} parameters, it takes {known[name]}")


def check_block(marker, body):
    words = marker.split()
    kind = words[0] if words else ""
    if kind == "in" and len(words) == 2:
        check_excerpt(body, words[1])
    elif kind == "commands" and len(words) == 1:
        check_commands(body)
    elif kind == "session" and len(words) == 1:
        pass  # tests/docs/sessions.sh runs it and compares what it prints
    elif kind == "outline" and len(words) > 1:
        check_outline(body, words[1:])
    elif kind == "elements" and len(words) == 2:
        check_elements(body, words[1])
    elif kind == "declares" and len(words) == 1:
        check_declares(body)
    elif len(words) == 1 and "/" in kind:
        if tree_file(kind) != body:
            raise LookupError(f"differs from {kind}")
    else:
        raise LookupError(f"cannot read the comment '{marker}'")


def check_pages(pages):
    failures, count = [], 0
    for page in pages:
        with open(page, encoding="utf-8") as handle:
            for line, markers, body in blocks(handle.read()):
                count += 1
                if not markers:
                    failures.append(f"{page}:{line}: no comment says how this example is tested")
                problems = []
                for marker in markers:
                    try:
                        check_block(marker, body)
                    except LookupError as problem:
                        problems.append(str(problem))
                if problems:
                    failures.append(f"{page}:{line}: " + "; ".join(problems))
    return failures, count


def self_check():
    """The check must see drift: a byte changed in a block held to a file, and
    each fixture of tests/docs/drift/ (blocks that drifted in other ways)."""
    problems = []
    pages = [os.path.join(ROOT, "README.md")] + sorted(glob.glob(os.path.join(ROOT, "doc/*.md")))
    tried = 0
    for page in pages:
        text = open(page, encoding="utf-8").read()
        for line, markers, body in blocks(text):
            if not any(m.startswith("in ") or "/" in (m.split() or [""])[0] for m in markers):
                continue
            # One byte of the block's middle, changed where the page holds it.
            lines = text.split("\n")
            # The block's first line, counted from 0: after the fence, or
            # the first indented line.
            index = line if FENCE.match(lines[line - 1]) else line - 1
            middle = index + body.count("\n") // 2
            target = lines[middle]
            position = len(target) - len(target.lstrip()) + len(target.strip()) // 2
            lines[middle] = target[:position] + ("#" if target[position:position + 1] != "#"
                                                 else "%") + target[position + 1:]
            with tempfile.NamedTemporaryFile("w", suffix=".md", delete=False) as scratch:
                scratch.write("\n".join(lines))
            try:
                failures, _ = check_pages([scratch.name])
            finally:
                os.unlink(scratch.name)
            tried += 1
            if not failures:
                problems.append(f"{page}:{line}: a changed byte went unseen")
    for fixture in sorted(glob.glob(os.path.join(ROOT, "tests/docs/drift/*.md"))):
        failures, count = check_pages([fixture])
        if count == 0 or len(failures) != count:
            problems.append(f"{fixture}: {count - len(failures)} of {count} drifted blocks passed")
        tried += 1
    if tried == 0:
        problems.append("nothing to try")
    return problems, tried


def main():
    arguments = sys.argv[1:]
    if arguments[:1] == ["--session"]:
        _, page, number = arguments
        found = [body for _, markers, body in blocks(open(page, encoding="utf-8").read())
                 if "session" in markers]
        if not 0 < int(number) <= len(found):
            print(f"doc-examples: {page} has no session {number}", file=sys.stderr)
            return 1
        sys.stdout.write(found[int(number) - 1])
        return 0
    if arguments == ["--self-check"]:
        problems, tried = self_check()
        for problem in problems:
            print(f"doc-examples: {problem}", file=sys.stderr)
        if problems:
            return 1
        print(f"doc-examples: {tried} drifted examples, each one seen")
        return 0
    os.chdir(ROOT)
    pages = arguments or ["README.md"] + sorted(glob.glob("doc/*.md"))
    failures, count = check_pages(pages)
    for failure in failures:
        print(f"doc-examples: {failure}", file=sys.stderr)
    if failures:
        return 1
    print(f"doc-examples: {len(pages)} pages, {count} examples, each one tested or checked")
    return 0


if __name__ == "__main__":
    sys.exit(main())
