"""A project script's main called in the test's own interpreter, as the script's command line
would call it: one interpreter for a table of cases, instead of one per case."""
import contextlib
import importlib.util
import io
import os


def load(path):
    """The script at `path` as a module (its `if __name__ == "__main__"` part not run)."""
    name = os.path.splitext(os.path.basename(path))[0].replace("-", "_")
    spec = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def call(module, arguments, cwd=None):
    """The exit status of `module.main(arguments)` run from `cwd`, and what it wrote to
    standard output and to standard error; an argparse refusal's status as its exit gives it."""
    out, err = io.StringIO(), io.StringIO()
    before = os.getcwd()
    try:
        if cwd is not None:
            os.chdir(cwd)
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
            try:
                code = module.main(list(arguments))
            except SystemExit as ended:
                code = ended.code
    finally:
        os.chdir(before)
    return code, out.getvalue(), err.getvalue()
