"""What the machines' tests share: kxvhost as a subprocess, the options of a
design, the state table, and the checks every machine's tests make."""

import os
import subprocess

import pytest


def kxvhost(*args):
    env = dict(os.environ, KXVLIBR_MODULE=os.environ["KXVLIBR_MODULE"])
    return subprocess.run([os.environ["KXVLIBR_KXVHOST"], *args], env=env, capture_output=True,
                          check=False)


def options(option_table, overrides):
    """Command-line options of a design, from (option, key, help) rows."""
    names = {key: option for option, key, _ in option_table}
    return [a for k, v in overrides.items() for a in (names[k], repr(v))]


def table(cycle):
    """The state table as dicts by state number: m, X, h."""
    s = {st.number: st for st in cycle.states}
    return ({k: v.m for k, v in s.items()}, {k: v.X for k, v in s.items()},
            {k: v.h for k, v in s.items()})


def assert_mass_and_libr_balance(m, X, streams, tol):
    """Each component's streams (into, out), by state number, carry the same
    mass and the same LiBr in as out."""
    for component, (into, out) in streams.items():
        assert sum(m[n] for n in into) == pytest.approx(sum(m[n] for n in out), abs=tol)
        assert (sum(m[n] * X[n] for n in into)
                == pytest.approx(sum(m[n] * X[n] for n in out), abs=tol)), component


def assert_kxvhost_prints_the_report(lib, machine, command, overrides):
    """kxvhost COMMAND prints, for the design, the report the Python machine
    makes."""
    design = {**machine.DESIGN, **overrides}
    run = kxvhost(command, *options(machine.OPTIONS, overrides))
    assert run.returncode == 0, run.stderr
    assert run.stdout.decode("utf-8") == machine.report(machine.solve(lib, **design), **design)


def assert_both_commands_refuse(machine, command, module_path, capsys, overrides, message):
    """kxvhost COMMAND and the Python command refuse the design with the
    message, on standard error and with exit status 1."""
    run = kxvhost(command, *options(machine.OPTIONS, overrides))
    assert run.returncode == 1 and run.stdout == b""
    assert run.stderr.decode("utf-8") == f"kxvhost {command}: {message}\n"
    argv = ["--module", module_path, *options(machine.OPTIONS, overrides)]
    assert machine.main(argv) == 1
    prog = machine.__name__.removeprefix("kxvlibr.")
    assert capsys.readouterr().err == f"python3 -m kxvlibr.{prog}: {message}\n"
