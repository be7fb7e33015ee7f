"""Runs the shell sessions of a page (the blocks doc-examples.py knows as
sessions) with the built command, on a copy of the example environment, and
compares what each command prints with the page where the page shows it.

    run_sessions.py PAGE SHELVER EXAMPLES

Lines starting "$ " are commands (a trailing backslash continues one), the
lines after one up to the next are what it prints; a block without "$ "
lines is all commands. "~" is a scratch home whose .wine is the example
machine, "/tmp/p" is another copy of it, and each command runs in that
copy's HTML Help folder. Every command must succeed.
"""
import os
import shutil
import subprocess
import sys
import tempfile

HELP = "drive_c/ProgramData/Microsoft/HTML Help"


def machine(examples, where):
    shutil.copytree(os.path.join(examples, "prefix"), where, symlinks=True)
    os.makedirs(os.path.join(where, "dosdevices"), exist_ok=True)
    os.symlink("../drive_c", os.path.join(where, "dosdevices", "c:"))


def steps(body):
    """(command, shown output or None) for each command of the block."""
    lines = body.rstrip("\n").split("\n")
    prompted = any(line.startswith("$ ") for line in lines)
    found, i = [], 0
    while i < len(lines):
        line = lines[i]
        if prompted and not line.startswith("$ "):
            i += 1
            continue
        command = line[2:] if prompted else line
        while command.endswith("\\") and i + 1 < len(lines):
            i += 1
            command += "\n" + lines[i]
        i += 1
        shown = []
        while prompted and i < len(lines) and not lines[i].startswith("$ "):
            shown.append(lines[i])
            i += 1
        while shown and not shown[-1].strip():
            shown.pop()
        found.append((command, "\n".join(shown) + "\n" if shown else None))
    return found


def main():
    page, shelver, examples = sys.argv[1:4]
    checker = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "doc-examples.py")
    failures, number = [], 0
    while True:
        number += 1
        block = subprocess.run([sys.executable, checker, "--session", page, str(number)],
                               capture_output=True, text=True)
        if block.returncode != 0:
            break
        with tempfile.TemporaryDirectory() as scratch:
            home, other = os.path.join(scratch, "home"), os.path.join(scratch, "p")
            os.makedirs(home)
            machine(examples, os.path.join(home, ".wine"))
            machine(examples, other)
            bin_dir = os.path.join(scratch, "bin")
            os.makedirs(bin_dir)
            os.symlink(os.path.abspath(shelver), os.path.join(bin_dir, "shelver"))
            environment = dict(os.environ, HOME=home, PATH=bin_dir + os.pathsep + os.environ["PATH"])
            environment.pop("WINEPREFIX", None)
            for command, shown in steps(block.stdout):
                ran = subprocess.run(["bash", "-c", command.replace("/tmp/p", other)],
                                     cwd=os.path.join(other, HELP), env=environment,
                                     capture_output=True, text=True)
                output = ran.stdout.replace(other, "/tmp/p")
                if ran.returncode != 0:
                    failures.append(f"session {number}: `{command}` failed ({ran.returncode}):"
                                    f"\n{output}{ran.stderr}")
                elif shown is not None and output != shown:
                    failures.append(f"session {number}: `{command}` printed\n{output}"
                                    f"where the page shows\n{shown}")
    if number == 1:
        failures.append(f"{page} has no session")
    for failure in failures:
        print(f"FAILED: {page}: {failure}")
    if failures:
        return 1
    print(f"{page}: {number - 1} sessions ran as the page shows them")
    return 0


if __name__ == "__main__":
    sys.exit(main())
