#!/usr/bin/env python3
"""The shell completions of packaging/completions, each loaded the way its shell finds it once
installed, on the simulated desktop: bash alone (as macOS's bash 3.2 is) and through
bash-completion's loader, zsh's completion system driven through a terminal, and fish.

Every shell gets the same table of command lines and must offer exactly the words of its row.
The program being completed is the build's own, first in PATH under its installed name; one row
types the path of a stand-in whose report is exotic, to prove that the command as typed is the
one run and that its report is only read.

Run: completions_test.py PROGRAM [unittest arguments, e.g. ZshTest]
"""
import fcntl
import os
import pty
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
COMPLETIONS = os.path.join(ROOT, "packaging", "completions")
PROGRAM = None  # set from the command line
# How long any one shell may take, as a guard against a test that would hang: the protocol never
# waits for time to pass, only for what the shell writes.
PATIENCE = 60

THREE_DISPLAYS = """{"displays": [
  {"id": 1, "bounds": [0, 0, 1512, 982], "builtin": true, "mode": [1512, 3024]},
  {"id": 2, "bounds": [1512, 0, 1920, 1080]},
  {"id": 5, "bounds": [-1280, 0, 1280, 1024]}
]}
"""
# The report fails before its first display line: "Error: ..." on standard error, status 1.
NO_DISPLAY_LINES = '{"faults": {"display_list": 1001}}\n'

# A stand-in for the program, outside PATH: a report whose odd lines must give no id and must
# never be run, noise on standard error and a failing status. Only 7 and 42 are ids.
STAND_IN = r"""#!/bin/sh
echo 'Error: "stand-in noise"' >&2
cat <<'EOF'
Dock edge: Bottom; separate Spaces: true; Accessibility: true
display 7: external 800x600 at (0, 0), scale 1, mirrored false, edge midpoint exposed
 display 3: indented
display 4x: not all digits
display *: a pattern
display $(touch substituted): a command
display 8;touch separated: two commands
xdisplay 6: another word
Display 9: another case
display 10 without its colon
display 42: `touch backquoted` $(touch substituted) *
Observed Dock: display 7
EOF
exit 3
"""

# A stand-in inside an application bundle, where the program is the menu-bar application:
# it must never be run for a report (it would show a status item and not end).
APPLICATION_STAND_IN = r"""#!/bin/sh
touch ran-the-menu-bar-application
echo 'display 66: external 800x600 at (0, 0), scale 1, mirrored false, edge midpoint exposed'
"""

# A program that takes longer than the completions wait for: its report, were it waited for,
# would offer 77. Its sleep outlives it when it is ended, holding its standard output.
SLOW_STAND_IN = r"""#!/bin/sh
sleep 30
echo 'display 77: external 800x600 at (0, 0), scale 1, mirrored false, edge midpoint exposed'
"""

THREE = {"1": "built-in 1512x982 at (0, 0)", "2": "external 1920x1080 at (1512, 0)",
         "5": "external 1280x1024 at (-1280, 0)"}
STANDING_IN = {"7": "external 800x600 at (0, 0)", "42": "`touch backquoted` $(touch substituted) *"}
COMMANDS = {"move": None, "lock": None}  # None: the description is not checked

# What each command line offers: (what the row shows, setting, line typed, offered words with
# their descriptions where the shell shows them). "@STAND_IN" is the stand-in's full path. A
# setting is the desktop and what PATH holds (Scratch.SETTINGS).
CASES = [
    ("the command words", "three", "gorvath-kelvo ", COMMANDS),
    ("a prefix of move", "three", "gorvath-kelvo mo", {"move": None}),
    ("a prefix of lock", "three", "gorvath-kelvo l", {"lock": None}),
    ("no command word with that prefix", "three", "gorvath-kelvo 5", {}),
    ("the ids after move", "three", "gorvath-kelvo move ", THREE),
    ("the ids after lock", "three", "gorvath-kelvo lock ", THREE),
    ("an id's prefix", "three", "gorvath-kelvo lock 5", {"5": THREE["5"]}),
    ("nothing after the id", "three", "gorvath-kelvo move 2 ", {}),
    ("no ids after another word", "three", "gorvath-kelvo status ", {}),
    ("a report without display lines", "none", "gorvath-kelvo move ", {}),
    ("the command words without a report", "none", "gorvath-kelvo ", COMMANDS),
    ("the command as typed is run, its report only read", "three", "@STAND_IN move ", STANDING_IN),
    ("the command under ~/", "three", "~/elsewhere/gorvath-kelvo lock ", STANDING_IN),
    ("an id's prefix from the command as typed", "three", "~/elsewhere/gorvath-kelvo lock 4", {"42": STANDING_IN["42"]}),
    ("a word naming no program: the one in PATH", "three", "nowhere/gorvath-kelvo move ", THREE),
    ("the menu-bar application as typed: the one in PATH instead", "three",
     "~/Tool.app/Contents/MacOS/gorvath-kelvo move ", THREE),
    ("a path under a folder named .app: the one in PATH instead", "three",
     "~/Applications/Gorvath.app/gorvath-kelvo lock ", THREE),
    ("the menu-bar application in PATH: the words only", "application in PATH", "gorvath-kelvo move ", {}),
    ("a program slower than the wait: the words only", "three", "~/slow/gorvath-kelvo move ", {}),
    ("no program at all: the words only", "no program", "gorvath-kelvo lock ", {}),
    ("the command words without any program", "no program", "gorvath-kelvo ", COMMANDS),
]
# Text that must never reach the terminal: the program's and the stand-in's standard error.
LEAKS = ("display query failed", "stand-in noise")


class Scratch:
    """The program first in PATH under its installed name, the completions where an installed
    tree has them (under share/), the desktops, the stand-ins under HOME (and one in a bundle
    in a folder for PATH), a folder for temporary files, and a working directory with files
    whose names a fallback to file names would offer."""

    # Each setting's desktop and the folder put first in PATH (None: only the system's).
    SETTINGS = {"three": ("three", "bin"), "none": ("none", "bin"), "no program": ("three", None),
                "application in PATH": ("three", "bundled/Gorvath Kelvo.app/Contents/MacOS")}
    # What PATH holds besides: the shells and the tools the completions use, nothing of ours.
    SYSTEM_PATH = "/usr/bin:/bin"

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="gk-completions-")
        self.bin = self.make_dir("bin")
        os.symlink(PROGRAM, os.path.join(self.bin, "gorvath-kelvo"))
        self.share = self.make_dir("share")
        for folder, name, source in [
            ("bash-completion/completions", "gorvath-kelvo", "gorvath-kelvo.bash"),
            ("zsh/site-functions", "_gorvath-kelvo", "_gorvath-kelvo"),
            ("fish/vendor_completions.d", "gorvath-kelvo.fish", "gorvath-kelvo.fish"),
        ]:
            os.symlink(os.path.join(COMPLETIONS, source), os.path.join(self.make_dir("share/" + folder), name))
        self.home = self.make_dir("home")
        self.stand_in = self.executable("home/elsewhere", STAND_IN)
        for folder in ("home/Tool.app/Contents/MacOS", "home/Applications/Gorvath.app", self.SETTINGS["application in PATH"][1]):
            self.executable(folder, APPLICATION_STAND_IN)
        self.executable("home/slow", SLOW_STAND_IN)
        self.temporary = self.make_dir("tmp")
        self.desktops = {"three": self.write(os.path.join(self.root, "three.json"), THREE_DISPLAYS),
                         "none": self.write(os.path.join(self.root, "none.json"), NO_DISPLAY_LINES)}
        self.work = self.make_dir("work")
        for name in ("mover", "lockfile", "1-notes", "5.txt"):
            self.write(os.path.join(self.work, name), "")
        self.files = sorted(os.listdir(self.work))

    def executable(self, folder, text):
        """A script named gorvath-kelvo in the folder (made under the root)."""
        path = os.path.join(self.make_dir(folder), "gorvath-kelvo")
        self.write(path, text)
        os.chmod(path, 0o755)
        return path

    def path(self, setting):
        first = self.SETTINGS[setting][1]
        return self.SYSTEM_PATH if first is None else os.path.join(self.root, first) + os.pathsep + self.SYSTEM_PATH

    def desktop(self, setting):
        return self.desktops[self.SETTINGS[setting][0]]

    def make_dir(self, relative):
        path = os.path.join(self.root, relative)
        os.makedirs(path, exist_ok=True)
        return path

    @staticmethod
    def write(path, text):
        with open(path, "w") as f:
            f.write(text)
        return path

    def environment(self, setting="three"):
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("GORVATH_KELVO_", "BASH_COMPLETION", "XDG_", "fish_"))}
        env.update(PATH=self.path(setting), TMPDIR=self.temporary,
                   HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.root, "config"),
                   XDG_DATA_HOME=self.share, XDG_DATA_DIRS=self.share, XDG_CACHE_HOME=os.path.join(self.root, "cache"),
                   GORVATH_KELVO_SIM_DESKTOP=self.desktop(setting), LC_ALL="C")
        env.pop("BASH_ENV", None)
        env.pop("ENV", None)
        return env

    def line(self, typed):
        return typed.replace("@STAND_IN", self.stand_in)

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


class CompletionCases:
    """Each shell's test (with unittest.TestCase): complete every row of CASES and compare the
    words offered; nothing written to the terminal or standard error; nothing of a report run."""

    shell = None  # the executable the test needs
    describes = False  # whether the shell shows the ids' descriptions
    unloaded = ()  # settings in which the shell never loads the completion

    def setUp(self):
        if self.shell and not shutil.which(self.shell):
            self.skipTest(f"{self.shell} is not installed (scripts/deps.sh installs it)")
        self.scratch = Scratch()
        self.addCleanup(self.scratch.remove)

    def check(self, what, line, offered, expected):
        """offered: {word: description or None}."""
        self.assertEqual(sorted(offered), sorted(expected), f"{what}: {line!r}")
        if self.describes:
            for word, description in expected.items():
                if description is not None:
                    self.assertEqual(offered[word], description, f"{what}: {line!r}, {word}")

    def check_nothing_run(self):
        self.assertEqual(sorted(os.listdir(self.scratch.work)), self.scratch.files,
                         "a line of a report, or the menu-bar application, was run")
        self.assertEqual(os.listdir(self.scratch.temporary), [], "a temporary file was left behind")

    def test_every_case(self):
        for what, setting, typed, expected in CASES:
            if setting in self.unloaded:
                continue
            line = self.scratch.line(typed)
            with self.subTest(what, line=line):
                offered = self.complete(line, setting)
                self.check(what, line, offered, expected)
        self.check_nothing_run()


def run(command, env, cwd):
    done = subprocess.run(command, env=env, cwd=cwd, capture_output=True, text=True, timeout=PATIENCE,
                          stdin=subprocess.DEVNULL)
    return done.returncode, done.stdout, done.stderr


# bash: set COMP_WORDS, COMP_CWORD, COMP_LINE and COMP_POINT as bash does and call the function
# that `complete -p gorvath-kelvo` names; an option there such as -o default would add file
# names whenever nothing is offered, so the registration must be `complete -F FUNCTION NAME`.
# Written for bash 3.2 too (a Mac's /bin/bash runs it there).
BASH_DRIVER = r"""
mode=$1; file=$2; shift 2
if [ "$mode" = bash-completion ]; then
  . /usr/share/bash-completion/bash_completion || exit 90
  # What bash does on the first completion of a command without one: the default function,
  # which finds the file by the command's name and loads it (status 124: try again).
  loader=$(complete -p -D) || exit 91
  loader=${loader#complete -F }
  loader=${loader%% *}
  "$loader" gorvath-kelvo "" ""
else
  . "$file" || exit 92
fi
registered=$(complete -p gorvath-kelvo) || exit 93
printf 'registered: %s\n' "$registered"
case $registered in
  "complete -F "*" gorvath-kelvo") ;;
  *) exit 94 ;;
esac
function=${registered#complete -F }
function=${function%% *}
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
COMP_LINE=$*
COMP_POINT=${#COMP_LINE}
COMPREPLY=()
"$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
for word in "${COMPREPLY[@]}"; do
  printf 'offered: <%s>\n' "$word"
done
"""


class BashTest(CompletionCases, unittest.TestCase):
    """bash without bash-completion, as a Mac's bash 3.2 is: the file sourced."""

    shell = "bash"
    mode = "alone"

    def complete(self, line, setting):
        words = line.split(" ")  # a line ending with a space gives the empty word being completed
        status, out, err = run(["bash", "--norc", "--noprofile", "-c", BASH_DRIVER, "bash", self.mode,
                                os.path.join(COMPLETIONS, "gorvath-kelvo.bash")] + words,
                               self.scratch.environment(setting), self.scratch.work)
        self.assertEqual((status, err), (0, ""), f"{line!r}: {out}")
        self.assertRegex(out.splitlines()[0], r"^registered: complete -F \S+ gorvath-kelvo$")
        offered = {}
        for row in out.splitlines()[1:]:
            match = re.fullmatch(r"offered: <(.*)>", row)
            self.assertTrue(match, row)
            offered[match.group(1)] = None
        return offered


class BashCompletionTest(BashTest):
    """bash with bash-completion, which loads the file by its installed name on first use."""

    mode = "bash-completion"

    def setUp(self):
        if not os.path.exists("/usr/share/bash-completion/bash_completion"):
            self.skipTest("bash-completion is not installed (scripts/deps.sh installs it)")
        super().setUp()


class FishTest(CompletionCases, unittest.TestCase):
    """fish: the file found by its installed name in a completions folder, `complete -C`."""

    shell = "fish"
    describes = True
    # fish loads a command's completion only once it finds the command: with no program at
    # all it offers file names of its own accord, and runs nothing of ours.
    unloaded = ("no program",)

    def complete(self, line, setting):
        folder = os.path.join(self.scratch.share, "fish", "vendor_completions.d")
        status, out, err = run(["fish", "--no-config", "-c", "set -g fish_complete_path $argv[1]; complete -C $argv[2]",
                                folder, line], self.scratch.environment(setting), self.scratch.work)
        self.assertEqual((status, err), (0, ""), f"{line!r}: {out}")
        offered = {}
        for row in out.splitlines():
            word, _, description = row.partition("\t")
            offered[word] = description
        return offered


class ZshTest(CompletionCases, unittest.TestCase):
    """zsh: an interactive `zsh -f` on a terminal of its own with compinit and the installed
    folder on fpath. Each line is typed and listed (list-choices, Control-D at the end of a
    line), then cleared and followed by a command that prints a marker: what zsh wrote before
    the marker is the listing, read as the user sees it."""

    shell = "zsh"
    describes = True
    PROMPT = "<gk-prompt>"

    def setUp(self):
        super().setUp()
        self.master, slave = pty.openpty()
        # A wide terminal, so that no description is cut.
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 250, 0, 0))
        env = self.scratch.environment()
        env.update(PS1=self.PROMPT, TERM="dumb")
        self.zsh = subprocess.Popen(["zsh", "-f", "-i"], stdin=slave, stdout=slave, stderr=slave, env=env,
                                    cwd=self.scratch.work, start_new_session=True)
        os.close(slave)
        self.addCleanup(self.stop)
        self.pending = b""
        self.written = b""  # everything zsh wrote, for a failure's message
        self.setting = "three"
        self.read_until(self.PROMPT)
        # The completion's folder and the completion system's own folders (those of compinit
        # and _main_complete; a flat system folder holds both): compinit reads every file of
        # every folder on fpath, which all of them would make seconds on a busy machine.
        self.command(f"fpath=({self.scratch.share}/zsh/site-functions ${{^fpath}}/(compinit|_main_complete)(N:h));"
                     " autoload -Uz compinit; compinit -u -D")

    def stop(self):
        if self.zsh.poll() is None:
            os.killpg(self.zsh.pid, signal.SIGKILL)
        self.zsh.wait()
        os.close(self.master)

    def read_until(self, marker):
        """What zsh writes up to the marker's end. Waits for the text itself; PATIENCE only ends
        a test that would otherwise hang."""
        marker = marker.encode()
        while marker not in self.pending:
            ready, _, _ = select.select([self.master], [], [], PATIENCE)
            if not ready:
                self.fail(f"zsh wrote no {marker!r}; it wrote: {self.written.decode(errors='replace')}")
            try:
                data = os.read(self.master, 65536)
            except OSError:  # the terminal's other end is closed: zsh has ended
                data = b""
            if not data:
                self.fail(f"zsh ended; it wrote: {self.written.decode(errors='replace')}")
            self.pending += data
            self.written += data
        end = self.pending.index(marker) + len(marker)
        text, self.pending = self.pending[:end], self.pending[end:]
        return text.decode(errors="replace")

    def type(self, text):
        os.write(self.master, text.encode())

    def command(self, command):
        """Runs a command line and waits for the next prompt; keys are only typed at a prompt,
        where the line editor reads them."""
        self.type(command + "; print -r -- '<<''done>>'\r")
        output = self.read_until("<<done>>")
        self.read_until(self.PROMPT)
        return output

    def complete(self, line, setting):
        if setting != self.setting:
            path = self.scratch.path(setting).replace("'", "'\\''")
            self.command(f"export GORVATH_KELVO_SIM_DESKTOP={self.scratch.desktop(setting)} PATH='{path}'")
            self.setting = setting
        # The line, list-choices, kill-whole-line, the marker's command: typed at once, so that
        # zsh always finds the same keys waiting whatever its speed.
        self.type(line + "\x04" + "\x15" + "print -r -- '<<''listed>>'\r")
        screen = self.read_until("<<listed>>")
        self.read_until(self.PROMPT)
        for leak in LEAKS:
            self.assertNotIn(leak, screen, f"{line!r}: standard error reached the terminal")
        # The listing is the lines between the typed line and the prompt drawn again under
        # it; with no match zsh only beeps and draws nothing. Each line is matches followed
        # by " -- " and their description (matches sharing one share a line), or matches only.
        lines = [re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", row).replace("\r", "").rstrip()
                 for row in screen.split("\n")]
        listing = []
        for row in lines[1:-1]:
            if self.PROMPT in row:
                break
            listing.append(row)
        offered = {}
        for row in listing:
            words, separator, description = row.partition(" -- ")
            for word in words.split():
                offered[word] = description if separator else None
        return offered


class ShellcheckTest(unittest.TestCase):
    def test_the_bash_completion(self):
        if not shutil.which("shellcheck"):
            self.skipTest("shellcheck is not installed")
        done = subprocess.run(["shellcheck", "--shell=bash", "--severity=style",
                               os.path.join(COMPLETIONS, "gorvath-kelvo.bash")],
                              capture_output=True, text=True, timeout=PATIENCE)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PROGRAM = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
