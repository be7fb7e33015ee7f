"""Checks the external declarations of an Inno Setup script's [Code] section
against the flat interface's export list (shelverapi.def): every declaration
names an exported function, declares stdcall, and takes as many arguments as
the function does (the .def's @N, four bytes an argument).

The script's #include files are read in its place, relative to the file
that names them. Of the #include lines between one #if and its #endif, the
first whose file exists is read (the script picks the one that exists);
an #include outside such a group, or a group none of whose files exists,
fails.

    check_inno.py SCRIPT DEF
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"\s*$')
GROUP_START = re.compile(r"^\s*#\s*if(n?def)?\b")
GROUP_END = re.compile(r"^\s*#\s*endif\b")


def preprocessed(path, failures, depth=0):
    """The text of the script at PATH with its #include files in place."""
    if depth > 8:
        failures.append(f"{path}: #include nested too deep")
        return ""
    folder, lines = os.path.dirname(path), []
    # For each open #if: whether one of its #include lines was read already
    # (None: it has none yet).
    groups = []
    for line in open(path, encoding="utf-8"):
        if GROUP_START.match(line):
            groups.append(None)
        elif GROUP_END.match(line) and groups:
            if groups.pop() is False:
                failures.append(f"{path}: none of the files of an #if group exists")
        match = INCLUDE.match(line)
        if not match:
            lines.append(line)
            continue
        name = os.path.join(folder, *re.split(r"[\\/]", match.group(1)))
        if groups and groups[-1]:
            continue
        if os.path.isfile(name):
            if groups:
                groups[-1] = True
            lines.append(preprocessed(name, failures, depth + 1))
        elif groups:
            groups[-1] = False
        else:
            failures.append(f"{path}: #include {match.group(1)} is not there")
    return "".join(lines)


def code_sections(text):
    sections = re.findall(r"^\[Code\]\s*$(.*?)(?=^\[[A-Za-z]+\]\s*$|\Z)", text, re.M | re.S)
    if not sections:
        sys.exit("FAILED: no [Code] section")
    # Pascal comments: // to the end of the line, { } and (* *).
    code = re.sub(r"//[^\n]*", "", "".join(sections))
    return re.sub(r"\{[^}]*\}|\(\*.*?\*\)", "", code, flags=re.S)


def parameter_count(parameters):
    count = 0
    for group in filter(None, (g.strip() for g in parameters.split(";"))):
        names = group.split(":")[0]
        names = re.sub(r"^(var|const|out)\s+", "", names.strip(), flags=re.I)
        count += len([n for n in names.split(",") if n.strip()])
    return count


def main():
    script, def_file = sys.argv[1], sys.argv[2]
    exports = {}
    for line in open(def_file, encoding="ascii"):
        match = re.match(r"^\s+(Shelver\w+)@(\d+)\s*$", line)
        if match:
            exports[match.group(1)] = int(match.group(2)) // 4
    failures = []
    code = code_sections(preprocessed(script, failures))
    declaration = re.compile(
        r"\b(function|procedure)\s+(\w+)\s*(?:\(([^)]*)\))?[^;]*;\s*external\s+'([^']*)'\s*;",
        re.I | re.S)
    seen = 0
    for kind, name, parameters, external in declaration.findall(code):
        seen += 1
        match = re.match(r"^(\w+)@(\S+)\s+(.*)$", external)
        if not match:
            failures.append(f"{name}: cannot read '{external}'")
            continue
        function, library, options = match.groups()
        options = options.lower().split()
        if not library.lower().endswith("shelverapi.dll"):
            failures.append(f"{name}: loads {library}, not shelverapi.dll")
        if function not in exports:
            failures.append(f"{name}: {function} is not exported")
            continue
        if "stdcall" not in options:
            failures.append(f"{name}: {function} is not declared stdcall")
        count = parameter_count(parameters or "")
        if count != exports[function]:
            failures.append(f"{name}: {count} parameters, {function} takes "
                            f"{exports[function]}")
        print(f"{name} -> {function}: {count} parameters, {' '.join(options)}")
    if seen == 0:
        failures.append("no external declarations found")
    for failure in failures:
        print("FAILED:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
