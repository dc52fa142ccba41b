"""What the absorption machines share: designs as flat arrays, the secant
search every design runs on its own, crystallisation margins, the reasons a
design is infeasible, and the report's pieces.

Every machine is computed over numpy arrays of designs: one call of an
export per state serves all designs still being computed. The searches keep
a mask of the designs still running, so each design takes exactly the steps,
and stops at exactly the step, it would take alone: a design evaluated
alone and inside an array gives the same bits.
"""

import argparse
import contextlib
import sys
import warnings

import numpy as np

import kxvlibr

# A secant search stops when its target is met this closely (the unit of
# the target), or when two steps give the same value, or after MAX_STEPS.
T_TOLERANCE = 1e-9  # K, a flash's temperature against the one it must end at
MAX_STEPS = 50
HALVINGS = 30

class InfeasibleDesign(ValueError):
    """The design cannot run: a state crosses the crystallisation line, a
    generator does not boil, or a flash or a search does not settle. The
    message names the state or the search."""


class Designs:
    """The design inputs broadcast to one shape and flattened; .shape keeps
    the shape the results take."""

    def __init__(self, **inputs):
        arrays = np.broadcast_arrays(*(np.asarray(v, dtype=float) for v in inputs.values()))
        self.shape = arrays[0].shape
        self.size = arrays[0].size
        for name, a in zip(inputs, arrays):
            setattr(self, name, a.reshape(-1).copy())


def secant(f, x_a, x_b, target, tolerance=T_TOLERANCE, max_steps=MAX_STEPS, guarded=True):
    """Solves f(x, i) = target[i] for every design i by secant steps from
    x_a and x_b; f evaluates the designs of the index array i only. Each
    design stops when it is within tolerance of its target or when its last
    two values are equal, or after max_steps steps; the last x is returned
    with f of it. Guarded, a design also stops at a NaN value, and a step
    that lands on a NaN value is halved (up to HALVINGS times) first."""
    x_a = np.array(x_a, dtype=float)
    x_b = np.array(x_b, dtype=float)
    target = np.broadcast_to(np.asarray(target, dtype=float), x_b.shape)
    every = np.arange(x_b.size)
    y_a = f(x_a, every)
    y_b = f(x_b, every)
    running = np.ones(x_b.size, dtype=bool)
    for _ in range(max_steps):
        stop = (np.abs(y_b - target) < tolerance) | (y_b == y_a)
        if guarded:
            stop |= np.isnan(y_b)
        running &= ~stop
        i = np.flatnonzero(running)
        if i.size == 0:
            break
        x_c = x_b[i] - (y_b[i] - target[i]) * (x_b[i] - x_a[i]) / (y_b[i] - y_a[i])
        y_c = f(x_c, i)
        for _ in range(HALVINGS if guarded else 0):
            j = np.flatnonzero(np.isnan(y_c))
            if j.size == 0:
                break
            x_c[j] = x_b[i[j]] + 0.5 * (x_c[j] - x_b[i[j]])
            y_c[j] = f(x_c[j], i[j])
        x_a[i], y_a[i] = x_b[i], y_b[i]
        x_b[i], y_b[i] = x_c, y_c
    return x_b, y_b


def feed_enthalpy(lib, P, X, T):
    """The enthalpy of a solution of mass fraction X whose flash at P ends at
    T: by guarded secant steps from two feeds that already boil when T lies
    above the solution's boiling point at P, else the liquid's enthalpy at T."""
    T_eq = lib.t_sat(P, X, strict=False)
    h = np.empty(np.shape(T))
    boils = T > T_eq
    b, c = np.flatnonzero(boils), np.flatnonzero(~boils)
    if c.size:
        h[c] = lib.enthalpy(T[c], X[c], P[c], strict=False)
    if b.size:
        h_boil = lib.enthalpy(T_eq[b], X[b], P[b], strict=False)
        h[b], _ = secant(lambda h, i: lib.flash(h, P[b[i]], X[b[i]], strict=False).T,
                         h_boil + 50.0, h_boil + 150.0, T[b])
    return h


def flash(lib, h, P, X):
    """A flash of every design, NaN where it did not settle or ran away (a
    negative liquid mass fraction, a quality outside 0 to 1)."""
    f = lib.flash(h, P, X, strict=False)
    bad = ~((f.x >= 0.0) & (f.q >= 0.0) & (f.q <= 1.0))
    if bad.any():
        f = f._replace(**{k: np.where(bad, np.nan, getattr(f, k)) for k in f._fields})
    return f


def crystallisation_margin(lib, T, X):
    """T - T_cryst(X): how far a solution lies above its crystallisation
    line, K. +inf below the line's range of mass fractions (no salt comes
    out there), NaN above it or for NaN inputs."""
    X = np.asarray(X, dtype=float)
    T = np.asarray(T, dtype=float)
    low, high = lib.crystallisation_range()  # the mass fractions the line covers
    covered = (X >= low) & (X <= high)
    t_line = lib.t_cryst(np.where(covered, X, np.nan), strict=False)
    return np.where(X < low, np.inf, np.where(covered, T - t_line, np.nan))


class Reasons:
    """The first reason each design is infeasible ("" while it is not)."""

    def __init__(self, size):
        self.text = np.full(size, "", dtype=object)

    def add(self, where, message):
        """Gives the designs where `where` holds, and that have no reason
        yet, the reason message(i) (a function of the design's index)."""
        for i in np.flatnonzero(np.asarray(where) & (self.text == "")):
            self.text[i] = message(i)

    @property
    def feasible(self):
        return self.text == ""


def check_settled(reasons, states):
    """A state with NaN in it has not settled. states: (number, name,
    values...) per state."""
    for number, name, *values in states:
        unsettled = np.zeros(reasons.text.shape, dtype=bool)
        for v in values:
            unsettled |= np.isnan(v)
        reasons.add(unsettled, lambda i: f"state {number} ({name}) does not settle: a flash or "
                                         f"a search in it found no result")


def check_crystallisation(lib, reasons, states, margins):
    """A solution state beyond the crystallisation line's mass fractions, or
    the state of the lowest margin when that is negative, crosses the line.
    states: (number, name, T, X of the liquid); margins: number -> margin."""
    _, high = lib.crystallisation_range()
    for number, name, T, X in states:
        reasons.add(X > high,
                    lambda i: f"state {number} ({name}) is beyond the crystallisation line: "
                              f"X = {X[i]:.5f} lies above {high}")
    margin, at = lowest_margin(margins)
    for number, name, T, X in states:
        reasons.add((at == number) & ~(margin >= 0.0),
                    lambda i: f"state {number} ({name}) crosses the crystallisation line: "
                              f"{T[i]:.3f} °C is {-margin[i]:.2f} K below it at X = {X[i]:.5f}")


def lowest_margin(margins):
    """The smallest margin of each design and the number of its state; NaN
    (and its state) where a margin is NaN."""
    numbers = np.array(sorted(margins))
    stacked = np.stack([np.asarray(margins[n], dtype=float) for n in numbers])
    k = np.argmin(stacked, axis=0)  # the first NaN where there is one
    return stacked[k, np.arange(stacked.shape[1])], numbers[k]


@contextlib.contextmanager
def quiet_above_80_percent():
    """Within it the module's warning for a mass fraction above 0.8 is not
    shown: such a state lies beyond the crystallisation line, and the
    machines report that themselves."""
    with warnings.catch_warnings():
        warnings.filterwarnings("ignore", message=r".*X <= 80 % LiBr",
                                category=kxvlibr.RangeWarning)
        yield


# The report's state table.
STATE_HEADER = "T [°C]  P [kPa]    X [-]   h [J/g]     q [-]  m [kg/s]"


def state_line(number, name, width, T, P, X, h, q, m):
    return (f"{number:>2}  {name:<{width}}{T:>9.3f}{P:>9.4f}{X:>9.5f}"
            f"{h:>10.3f}{q:>10.6f}{m:>10.6f}")


def balance_row(states, k, name, into, out, heat_in=0.0):
    """Mass, LiBr and energy in minus out of one component of design k: the
    streams of the state numbers into and out, and the heat it takes in."""
    sums = []
    for numbers in (into, out):
        m = [states[n][5][k] for n in numbers]
        sums.append((sum(m), sum(mi * states[n][2][k] for mi, n in zip(m, numbers)),
                     sum(mi * states[n][3][k] for mi, n in zip(m, numbers))))
    (m_in, x_in, h_in), (m_out, x_out, h_out) = sums
    return (name, float(m_in - m_out), float(x_in - x_out), float(h_in + heat_in - h_out))


def balance_lines(rows):
    """rows: (component, mass, LiBr, energy) residuals."""
    lines = ["balances of each component (each should be zero):",
             f"  {'component':<32}{'mass [kg/s]':>13}{'LiBr [kg/s]':>13}{'energy [kW]':>13}"]
    for name, mass, libr, energy in rows:
        lines.append(f"  {name:<32}{mass:>13.2e}{libr:>13.2e}{energy:>13.2e}")
    return lines


def command_line(prog, description, options, design, solve, report, argv=None):
    """A machine's command: its design options (option, design key, help),
    the cycle solved through the package and its report printed; a design
    that cannot run is reported on standard error with exit status 1."""
    parser = argparse.ArgumentParser(prog=prog, description=description)
    parser.add_argument("--module", help="path of the KXVLiBr module")
    for option, key, help_ in options:
        parser.add_argument(option, dest=key, type=float, default=design[key], help=help_)
    a = parser.parse_args(argv)
    chosen = {key: getattr(a, key) for _, key, _ in options}
    lib = kxvlibr.load(a.module)
    try:
        cycle = solve(lib, **chosen)
    except ValueError as e:
        print(f"{parser.prog}: {e}", file=sys.stderr)
        return 1
    sys.stdout.write(report(cycle, **chosen))
    return 0
