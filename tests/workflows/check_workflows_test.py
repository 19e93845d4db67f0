#!/usr/bin/env python3
"""scripts/check-workflows.py run as CI runs it, on small workflows and tables written to a
temporary folder, with a fixed date; then on the repository's own workflows and table. The
checker is loaded once and its main called for each case, as its command line would call it.

Run from anywhere: python3 tests/workflows/check_workflows_test.py
"""
import glob
import os
import sys
import tempfile
import textwrap
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
import script_main  # noqa: E402
CHECKER = os.path.join(ROOT, "scripts", "check-workflows.py")
TODAY = "2026-12-17"
SHA = "11bd71901bbe5b1630ceea73d27597364c9af683"


def table(*extra_rows):
    """The test's own table, so that the cases hold when the repository's table moves on."""
    rows = [
        ("runner", "macos-26", "macOS 26 Tahoe, arm64", "-", "https://github.com/actions/runner-images/issues/13739"),
        ("runner", "macos-15-intel", "macOS 15 Sequoia, x86_64", "2027-08-01", "https://github.com/actions/runner-images/issues/13045"),
        ("runner", "macos-15", "macOS 15 Sequoia, arm64", "-", "https://github.com/actions/runner-images#available-images"),
        ("action", "actions/checkout@v7", "Node.js 24", "-", "https://github.com/actions/checkout/releases"),
        ("action", "actions/upload-artifact@v7", "Node.js 24", "-", "https://github.com/actions/upload-artifact/releases"),
    ] + list(extra_rows)
    return "# kind\tname\twhat it is\tretires\tpage\n" + "".join("\t".join(row) + "\n" for row in rows)


# Lines 14 and 16 hold the matrix's labels. The script in the build step writes a workflow
# of its own: its text is no key of this one, and its old label and action are not checked.
GOOD = textwrap.dedent("""\
    name: macOS
    on:
      push:
      pull_request:
    jobs:
      mac:
        name: ${{ matrix.name }}
        runs-on: ${{ matrix.runner }}
        strategy:
          fail-fast: false
          matrix:
            include:
              - name: Intel
                runner: macos-15-intel
              - name: Apple silicon
                runner: macos-26
        steps:
          - uses: actions/checkout@v7
          - name: Build
            run: |
              cat > other.yml <<'END'
              runs-on: macos-13
              steps:
                - uses: actions/checkout@v4
              END
          - uses: actions/upload-artifact@v7
            with:
              name: report
              path: build/report.txt
              archive: false
    """)

# A second job, at the jobs' indentation.
SECOND_JOB = textwrap.indent(textwrap.dedent("""\
    second:
      runs-on: RUNS_ON
      steps:
        - uses: actions/checkout@v7
    """), "  ")

GOOD_SUMMARY = ("runners macos-15-intel, macos-26; actions actions/checkout@v7, "
                "actions/upload-artifact@v7")


def variant(old, new, text=GOOD):
    assert old in text, f"the case's text {old!r} is not in the workflow"
    return text.replace(old, new)


# (what, workflow, table, exit status, texts the output must hold)
CASES = [
    ("a matrix of an Intel and an Apple silicon label, actions at the table's versions",
     GOOD, table(), 0, ["ok  ", GOOD_SUMMARY]),
    ("a comment after the label is not read as one",
     variant("runs-on: ${{ matrix.runner }}", "runs-on: macos-26  # was macos-13"), table(), 0,
     ["ok  ", "runners macos-26;"]),
    ("local actions and docker images need no row",
     variant("      - uses: actions/checkout@v7\n",
             "      - uses: actions/checkout@v7\n      - uses: ./.github/actions/setup\n"
             "      - uses: docker://alpine:3.20\n"), table(), 0, ["ok  "]),
    ("an action in a repository's folder is looked up as owner/repo@ref",
     variant("actions/upload-artifact@v7", "github/codeql-action/init@v4"),
     table(("action", "github/codeql-action@v4", "CodeQL", "-", "https://github.com/github/codeql-action/releases")),
     0, ["actions/checkout@v7, github/codeql-action@v4"]),
    ("a label retiring tomorrow is a warning",
     variant("runner: macos-15-intel", "runner: macos-26-intel"),
     table(("runner", "macos-26-intel", "macOS 26 Tahoe, x86_64", "2026-12-18", "https://example.com/retire")),
     0, ['wf.yml:14: warning: runner label "macos-26-intel" retires on 2026-12-18, in 1 day', "ok  "]),
    ("a label whose row says it retired before today",
     variant("runner: macos-15-intel", "runner: macos-14"),
     table(("runner", "macos-14", "macOS 14 Sonoma, arm64", "2026-11-02", "https://github.com/actions/runner-images/issues/13518")),
     1, ['wf.yml:14: runner label "macos-14" retired on 2026-11-02']),
    ("a label that retires today",
     GOOD, table().replace("2027-08-01", TODAY), 1,
     ['wf.yml:14: runner label "macos-15-intel" retired on 2026-12-17']),
    ("the jobs after the first are checked",
     GOOD + SECOND_JOB.replace("RUNS_ON", "macos-13"), table(), 1, ['wf.yml:32: runner label "macos-13" is not in']),
    ("a label not in the table, in the matrix's include",
     variant("runner: macos-26", "runner: macos-13"), table(), 1,
     ['wf.yml:16: runner label "macos-13" is not in']),
    ("every value of a matrix list is a label to check",
     variant("        include:\n          - name: Intel\n            runner: macos-15-intel\n"
             "          - name: Apple silicon\n            runner: macos-26\n",
             "        runner: [macos-26, macos-13]\n"), table(), 1, ['wf.yml:12: runner label "macos-13"']),
    ("every label of a flow list",
     variant("runs-on: ${{ matrix.runner }}", "runs-on: [macos-26, macos-13]"), table(), 1,
     ['runner label "macos-13" is not in']),
    ("every label of a block list",
     variant("runs-on: ${{ matrix.runner }}", "runs-on:\n      - macos-26\n      - macos-13"), table(), 1,
     ['wf.yml:10: runner label "macos-13" is not in']),
    ("a quoted label is the label",
     variant("runs-on: ${{ matrix.runner }}", 'runs-on: "macos-13"'), table(), 1,
     ['runner label "macos-13" is not in']),
    ("a -latest label",
     variant("runner: macos-26", "runner: macos-latest"), table(), 1,
     ['wf.yml:16: runner label "macos-latest" moves to a new image']),
    ("an action's old major",
     variant("- uses: actions/checkout@v7", "- uses: actions/checkout@v4"), table(), 1,
     ['wf.yml:18: action "actions/checkout@v4" is not in']),
    ("an action pinned to a commit the table does not list",
     variant("actions/upload-artifact@v7", f"actions/upload-artifact@{SHA}  # v7.0.0"), table(), 1,
     [f'wf.yml:26: action "actions/upload-artifact@{SHA}" is not in']),
    ("a runs-on expression other than a matrix key",
     variant("runs-on: ${{ matrix.runner }}", "runs-on: ${{ inputs.runner }}"), table(), 1,
     ['wf.yml:8: runs-on "${{ inputs.runner }}" is an expression the check cannot resolve']),
    ("a matrix key that only another job's matrix gives",
     GOOD + SECOND_JOB.replace("RUNS_ON", "${{ matrix.runner }}"), table(), 1,
     ["wf.yml:32: runs-on \"${{ matrix.runner }}\": the job's strategy.matrix gives no values of runner"]),
    ("a label behind an anchor and an alias",
     variant("runner: macos-26", "runner: &arm macos-26") + SECOND_JOB.replace("RUNS_ON", "*arm"), table(), 1,
     ["wf.yml:16: the check does not read YAML anchors"]),
    ("a table row of four columns",
     GOOD, table(("runner", "macos-15-large", "x86_64", "-")), 1,
     ["table.tsv:7: 4 tab-separated columns, not 5"]),
    ("a table row of six columns: a tab in what it is",
     GOOD, table(("runner", "macos-15-large", "macOS 15", "x86_64", "-", "https://example.com")), 1,
     ["table.tsv:7: 6 tab-separated columns, not 5"]),
    ("a table row whose date is a month, as an announcement gives it",
     GOOD, table().replace("2027-08-01", "2027-08"), 1,
     ['table.tsv:3: retires "2027-08" is neither a date']),
    ("a table row of an unknown kind",
     GOOD, table(("runners", "macos-15-large", "x86_64", "-", "https://example.com")), 1,
     ['table.tsv:7: kind "runners" is neither runner nor action']),
    ("a table row listing a -latest label",
     GOOD, table(("runner", "macos-latest", "whatever is newest", "-", "https://example.com")), 1,
     ['table.tsv:7: runner label "macos-latest" moves to a new image']),
]


CHECK_WORKFLOWS = script_main.load(CHECKER)


def run_checker(*arguments, cwd=None):
    code, out, err = script_main.call(CHECK_WORKFLOWS, arguments, cwd)
    return code, out + err


class CheckWorkflowsTest(unittest.TestCase):
    def test_cases(self):
        for what, workflow, table_text, status, expected in CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                for name, text in (("wf.yml", workflow), ("table.tsv", table_text)):
                    with open(os.path.join(folder, name), "w", encoding="utf-8") as file:
                        file.write(text)
                code, output = run_checker("--table", "table.tsv", "--today", TODAY, "wf.yml", cwd=folder)
                self.assertEqual(code, status, output)
                for text in expected:
                    self.assertIn(text, output)
                if status == 0:
                    self.assertNotIn("is not in", output)
                else:
                    self.assertNotIn("ok  ", output)

    def test_repository_workflows(self):
        # With the real table and today's date: this fails when a runner the workflows use
        # has retired, or when the workflows name what the table does not list.
        workflows = sorted(glob.glob(os.path.join(ROOT, ".github", "workflows", "*.y*ml")))
        self.assertTrue(workflows, "no workflows in .github/workflows")
        code, output = run_checker(*workflows)
        self.assertEqual(code, 0, output)
        self.assertEqual(output.count("ok  "), len(workflows), output)


if __name__ == "__main__":
    unittest.main()
