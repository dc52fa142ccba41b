"""Runs the examples of the documentation's pages and of the README, and
compares what each prints with what the page shows.

    python3 docs/tools/check_examples.py --build build [--octave octave-cli] FILE.md ...

What runs, by the fence of its block:

- ```c with a main(): compiled against the build's kxv.h and libkxvlibr
  and run; ```cpp with a main() the same, with the core library and its
  headers as installed (KXVLiBr/model.hpp, ...);
- ```matlab: run by Octave with the build's +kxvlibr folder on the path;
- ```pycon: a doctest, the page's sessions in one namespace, the build's
  package first on the path;
- ```python: run as a script by this interpreter, with the build's package
  first on the path;
- ```console: each line "$ kxvhost ..." or "$ python3 -m kxvlibr..." run,
  kxvhost and the package from the build.

The README's links into the sources must lead to files.

A block followed directly by a ```text block must print that text, exactly
(a line "..." in it stands for any lines); a console block's lines after
each command are that command's output. A block written as a directive
({code-block}) is shown, not run: commands for the reader's own machine
(installing, a cluster's address), which the test scripts exercise their
own way.
"""

import argparse
import doctest
import os
import re
import shlex
import subprocess
import sys
import tempfile
from pathlib import Path

FENCE = re.compile(r"^```([\w{}-]*)[^\n]*\n(.*?)^```\s*$", re.S | re.M)


def blocks(text):
    """(language, body, the text block right after it or None, line)."""
    found = [(m.group(1), m.group(2), m.start(), m.end()) for m in FENCE.finditer(text)]
    out = []
    for k, (lang, body, start, end) in enumerate(found):
        expected = None
        if k + 1 < len(found) and found[k + 1][0] == "text" and \
                not text[end:found[k + 1][2]].strip():
            expected = found[k + 1][1]
        out.append((lang, body, expected, text.count("\n", 0, start) + 1))
    return out


def matches(expected, actual):
    """Whether actual is expected, a line "..." standing for any lines."""
    want = expected.rstrip("\n").split("\n")
    got = actual.rstrip("\n").split("\n")

    def match(i, j):
        if i == len(want):
            return j == len(got)
        if want[i] == "...":
            return any(match(i + 1, k) for k in range(j, len(got) + 1))
        return j < len(got) and want[i].rstrip() == got[j].rstrip() and match(i + 1, j + 1)

    return match(0, 0)


class Runner:
    def __init__(self, build, octave, work):
        self.build = build.resolve()
        self.octave = octave
        self.work = work
        root = Path(__file__).resolve().parents[2]
        self.env = {**os.environ, "PYTHONPATH": str(self.build / "python"),
                    "MPLBACKEND": "Agg", "LC_ALL": "C.UTF-8",
                    "KXVLIBR_MODULE": str(self.build / "KXVLiBr.so"),
                    "PATH": f"{self.build}{os.pathsep}{os.environ.get('PATH', '')}"}
        self.include = root / "include"
        # The core library's headers as the installed tree lays them out.
        installed = Path(work) / "include" / "KXVLiBr"
        installed.mkdir(parents=True)
        for header in ("model/model.hpp", "equilibrium/equilibrium.hpp",
                       "correlations/correlations.hpp"):
            (installed / Path(header).name).symlink_to(root / "src" / header)

    def run(self, args, stdin=None, merged=False):
        r = subprocess.run(args, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT if merged else subprocess.PIPE, text=True,
                           env=self.env, input=stdin, cwd=self.work)
        return r.returncode, r.stdout, r.stderr or ""

    def c(self, body):
        source = Path(self.work) / "example.c"
        program = Path(self.work) / "example"
        source.write_text(body, encoding="utf-8")
        rc, out, err = self.run(["cc", "-std=c99", "-Wall", "-Wextra", "-Werror",
                                 f"-I{self.include}", str(source), f"-L{self.build}",
                                 f"-Wl,-rpath,{self.build}", "-lkxvlibr", "-o", str(program)])
        if rc:
            return rc, out, err
        return self.run([str(program)])

    def cpp(self, body):
        source = Path(self.work) / "example.cpp"
        program = Path(self.work) / "example"
        source.write_text(body, encoding="utf-8")
        rc, out, err = self.run(["c++", "-std=c++17", "-ffp-contract=off", "-Wall", "-Wextra",
                                 "-Werror", f"-I{self.include}", f"-I{Path(self.work) / 'include'}",
                                 str(source), str(self.build / "libkxvlibr_core.a"),
                                 f"-L{self.build}", f"-Wl,-rpath,{self.build}", "-lkxvlibr",
                                 "-o", str(program)])
        if rc:
            return rc, out, err
        return self.run([str(program)])

    def matlab(self, body):
        script = f"addpath('{self.build / 'matlab'}');\n{body}"
        return self.run([self.octave, "--no-gui", "--quiet", "--no-init-file", "--eval", script])

    def python(self, body):
        script = Path(self.work) / "example.py"
        script.write_text(body, encoding="utf-8")
        return self.run([sys.executable, str(script)])

    def console(self, body):
        failures = []
        commands = re.split(r"^\$ ", body, flags=re.M)[1:]
        for chunk in commands:
            line, _, expected = chunk.partition("\n")
            args = shlex.split(line.split(" #")[0])
            if args[0] == "python3":
                args[0] = sys.executable
            elif args[0] != "kxvhost":
                failures.append(f"not a command this check runs: {line}")
                continue
            rc, out, err = self.run(args, merged=True)  # as a terminal shows them
            if expected.strip() and not matches(expected, out):
                failures.append(f"$ {line}\nprinted:\n{out}{err}")
            elif rc and not expected.strip():
                failures.append(f"$ {line}\nexit {rc}:\n{err}")
        return failures


def doctests(body, session, name, line):
    """Runs one session of >>> examples in the page's namespace."""
    test = doctest.DocTestParser().get_doctest(body, session, name, name, line)
    report = []
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS | doctest.NORMALIZE_WHITESPACE)
    runner.run(test, out=report.append, clear_globs=False)
    session.update(test.globs)
    return ["".join(report)] if runner.failures else []


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, type=Path)
    parser.add_argument("--octave", default="octave-cli")
    parser.add_argument("--show", action="store_true", help="print what each example printed")
    parser.add_argument("pages", nargs="+", type=Path, help="pages, or folders of pages")
    a = parser.parse_args(argv)
    failures, ran = [], 0
    with tempfile.TemporaryDirectory() as work:
        runner = Runner(a.build, a.octave, work)
        sys.path.insert(0, str(a.build.resolve() / "python"))
        pages = [p for given in a.pages
                 for p in (sorted(given.rglob("*.md")) if given.is_dir() else [given])]
        for page in pages:
            session = {}
            if page.name == "README.md":  # its links into the sources lead to files
                for link in re.findall(r"\]\(([^)#:]+)(?:#[^)]*)?\)", page.read_text("utf-8")):
                    if not (page.parent / link).exists():
                        failures.append(f"{page}: the link {link} leads to no file")
            for lang, body, expected, line in blocks(page.read_text(encoding="utf-8")):
                where = f"{page}:{line}"
                if lang == "pycon":
                    ran += 1
                    failures += [f"{where}: {f}" for f in doctests(body, session, str(page), line)]
                    continue
                if lang == "console":
                    ran += 1
                    failures += [f"{where}: {f}" for f in runner.console(body)]
                    continue
                if lang == "c" and "int main" in body:
                    rc, out, err = runner.c(body)
                elif lang == "cpp" and "int main" in body:
                    rc, out, err = runner.cpp(body)
                elif lang == "matlab":
                    rc, out, err = runner.matlab(body)
                elif lang == "python":
                    rc, out, err = runner.python(body)
                else:
                    continue
                ran += 1
                if a.show:
                    print(f"== {where} ({lang}), exit {rc}\n{out}{err}")
                if rc:
                    failures.append(f"{where}: exit {rc}\n{out}{err}")
                elif expected is not None and not matches(expected, out):
                    failures.append(f"{where}: printed\n{out}\nwhere the page shows\n{expected}")
    for f in failures:
        print(f"FAILED {f}", file=sys.stderr)
    print(f"check_examples: {ran} examples, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
