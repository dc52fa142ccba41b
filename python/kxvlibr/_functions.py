"""The Python functions of a face, made from the description: each function
with its inputs as parameters in the export's order (the last one optional
where the function has a short form without it), strict as a keyword (and
derivatives, where the C API gives the function's slopes), and a docstring
stating the export's calling sequence and units. A face lends the
evaluation: evaluator(function, python_name) -> evaluate(args, strict,
derivatives).
"""

import textwrap

import numpy as np

from . import _core
from ._rule import refuse_flag


# The C API's paragraphs of help, KXV_HELP_STATUS and KXV_HELP_SLOPES.
_HELP_STATUS, _HELP_SLOPES = 0, 1


def _label(q):
    return f"{q.name} [{_core.unit_for_people(q.unit)}]"


def docstring(d, fn):
    """A function's docstring: its summary, the export's query answers, and
    the C API's help on what its status and its slopes mean, with how this
    package reports them."""
    result = d.result(fn)
    if fn.export is None:
        source = ["Computed by the C API alone: no export of the module computes it.",
                  "Its texts, in the form of the exports' answers to their host:"]
    else:
        source = [f"Export {fn.export}, as the module describes it:"]
    lines = [
        textwrap.fill(fn.summary, 76),
        "",
        *source,
        f"    calling sequence: {fn.call_text}",
        f"    input units:      {fn.input_units}",
        f"    output units:     {fn.output_units}",
        "",
        f"Inputs:  {', '.join(_label(q) for q in fn.inputs)}",
    ]
    if fn.short_form >= 0:
        short = d[fn.short_form]
        lines.append(f"         without {fn.inputs[-1].name}: {short.summary[0].lower()}"
                     f"{short.summary[1:-1]} ({', '.join(_label(q) for q in short.outputs)})")
    lines += [
        f"Returns: {', '.join(_label(q) for q in fn.outputs)}"
        + (f" as the named tuple kxvlibr.{result.__name__}" if result else ""),
        "",
        textwrap.fill("Inputs may be real numbers or numpy arrays of them (broadcast; the "
                      "result has their shape).", 76),
    ]
    status = _core.help(fn.id, _HELP_STATUS)
    if status:
        lines += [textwrap.fill(status, 76), textwrap.fill(
            "Here an error raises ValueError with the module's message, each warning is a "
            "kxvlibr.RangeWarning with the module's message, and a failure raises "
            "kxvlibr.ConvergenceError, or gives NaN with strict=False.", 76)]
    if fn.slopes:
        lines += ["", *_derivatives_text(d, fn)]
    if fn.related:
        lines += ["", f"See also: {', '.join(fn.related)}."]
    return "\n".join(lines)


def _derivatives_text(d, fn):
    """What derivatives=True gives: the named tuple, its order and units."""
    forms = [fn] + ([d[fn.short_form]] if fn.short_form >= 0 and d[fn.short_form].slopes else [])
    text = [textwrap.fill(
        "With derivatives=True: the named tuple kxvlibr.<Name>Derivatives of the results "
        "and their partial derivatives. " + _core.help(fn.id, _HELP_SLOPES), 76)]
    for form in forms:
        t = d.derivative_results[form.id]
        units = [_core.slope_unit(form.id, k, j) for k in range(len(form.outputs))
                 for j in range(len(form.inputs))]
        fields = [f"{q.name} [{_core.unit_for_people(q.unit)}]" for q in form.outputs] + [
            f"{name} [{unit}]" for name, unit in zip(t._fields[len(form.outputs):], units)]
        text.append(textwrap.fill(f"{t.__name__}({', '.join(fields)})", 76,
                                  initial_indent="    ", subsequent_indent="        "))
    return text


def make_functions(d, evaluator, module="kxvlibr"):
    """{name: function} for every function a face offers by name."""
    functions = {}
    for fn in d.python_functions():
        params = [q.name for q in fn.inputs]
        namespace = {"_long": evaluator(fn, fn.name), "_flag": refuse_flag,
                     "_bool": np.bool_}
        # The keywords, and what the evaluation takes of them: True or False
        # (numpy's too), checked where the two plain cases cost nothing.
        keywords, passed, flags = "strict=True", "strict", ["strict"]
        if fn.slopes:
            keywords, passed = "strict=True, derivatives=False", "strict, derivatives"
            flags.append("derivatives")
        checks = "".join(
            f"    if {k} is not True and {k} is not False and type({k}) is not _bool:\n"
            f"        _flag({fn.name!r}, {k!r}, {k})\n" for k in flags)
        if fn.short_form >= 0:
            short = d[fn.short_form]
            assert [q.name for q in short.inputs] == params[:-1]
            assert short.slopes == fn.slopes
            namespace["_short"] = evaluator(short, fn.name)
            required, optional = params[:-1], params[-1]
            source = (f"def {fn.name}({', '.join(required)}, {optional}=None, *, {keywords}):\n"
                      + checks +
                      f"    if {optional} is None:\n"
                      f"        return _short(({', '.join(required)},), {passed})\n"
                      f"    return _long(({', '.join(params)},), {passed})\n")
        else:
            source = (f"def {fn.name}({', '.join(params)}, *, {keywords}):\n"
                      + checks +
                      f"    return _long(({', '.join(params)},), {passed})\n")
        exec(compile(source, f"<kxvlibr.{fn.name}>", "exec"), namespace)
        f = namespace[fn.name]
        f.__module__ = module
        f.__doc__ = docstring(d, fn)
        f.export = fn.export
        f.description = fn
        functions[fn.name] = f
    return functions


def make_name_lists(d, text_of, module="kxvlibr"):
    """{name: function} for every name list; text_of(name_list) gives its text."""
    functions = {}
    for nl in d.name_lists:
        def names(nl=nl):
            text = text_of(nl)
            return text.split(",") if text else []

        names.__name__ = names.__qualname__ = nl.name
        names.__module__ = module
        names.__doc__ = f"{nl.summary}\n\nExport {nl.export}: its comma-separated text, as a list."
        functions[nl.name] = names
    return functions


def finish(values, shape, result):
    """The values as the caller gets them: Python floats for a state of
    numbers (shape ()), else the arrays; a procedure's in its named tuple."""
    if shape == ():
        values = tuple(float(v) for v in values)
    return values[0] if result is None else result._make(values)
