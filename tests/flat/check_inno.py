"""Checks the external declarations of an Inno Setup script's [Code] section
against the flat interface's export list (shelverapi.def): every declaration
names an exported function, declares stdcall, and takes as many arguments as
the function does (the .def's @N, four bytes an argument).

    check_inno.py SCRIPT DEF
"""
import re
import sys


def code_section(text):
    match = re.search(r"^\[Code\]\s*$(.*?)(?=^\[[A-Za-z]+\]\s*$|\Z)", text, re.M | re.S)
    if not match:
        sys.exit("FAILED: no [Code] section")
    # Pascal comments: // to the end of the line, { } and (* *).
    code = re.sub(r"//[^\n]*", "", match.group(1))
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
    code = code_section(open(script, encoding="utf-8").read())
    declaration = re.compile(
        r"\b(function|procedure)\s+(\w+)\s*(?:\(([^)]*)\))?[^;]*;\s*external\s+'([^']*)'\s*;",
        re.I | re.S)
    failures, seen = [], 0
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
