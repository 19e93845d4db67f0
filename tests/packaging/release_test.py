#!/usr/bin/env python3
"""The release's packaging: the version and tag check that the release job of
.github/workflows/macos.yml runs (scripts/release-version.py), the Homebrew cask
(packaging/homebrew/Casks/gorvath-kelvo.rb) against the project it packages, and
scripts/write-cask.py filling it in for a release's zip.

ctest runs each class on its own, with CMake's PROJECT_VERSION as GK_PROJECT_VERSION and the
ruby it found as GK_RUBY. By hand:
  GK_PROJECT_VERSION=0.0.2 python3 tests/packaging/release_test.py [ReleaseVersionTest|CaskTest]
The cask's stanzas are read by Ruby itself (tests/packaging/cask_stanzas.rb); without ruby
those cases are skipped, saying so.
"""
import hashlib
import json
import os
import plistlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RELEASE_VERSION = os.path.join(ROOT, "scripts", "release-version.py")
WRITE_CASK = os.path.join(ROOT, "scripts", "write-cask.py")
CASK = os.path.join(ROOT, "packaging", "homebrew", "Casks", "gorvath-kelvo.rb")
STANZAS = os.path.join(ROOT, "tests", "packaging", "cask_stanzas.rb")
WORKFLOW = os.path.join(ROOT, ".github", "workflows", "macos.yml")
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
import script_main  # noqa: E402

RELEASE_VERSION_SCRIPT = script_main.load(RELEASE_VERSION)
WRITE_CASK_SCRIPT = script_main.load(WRITE_CASK)

PROJECT_VERSION = os.environ.get("GK_PROJECT_VERSION")
RUBY = os.environ.get("GK_RUBY", shutil.which("ruby") or "")
NO_VERSION = "GK_PROJECT_VERSION is not set: run through ctest, or set it to CMake's PROJECT_VERSION"
NO_RUBY = "ruby not found (scripts/deps.sh installs it): the cask's stanzas are not read"

# Homebrew's names of the macOS major releases the minimum may be.
MACOS_RELEASES = {"11": "big_sur", "12": "monterey", "13": "ventura", "14": "sonoma", "15": "sequoia",
                  "26": "tahoe"}


def run(*command, cwd=None):
    result = subprocess.run([*command], capture_output=True, text=True, cwd=cwd)
    return result.returncode, result.stdout, result.stderr


def release_version(*arguments):
    return script_main.call(RELEASE_VERSION_SCRIPT, arguments)


def release_outputs(*arguments):
    code, out, err = release_version(*arguments)
    assert code == 0, err
    return dict(line.split("=", 1) for line in out.splitlines())


def stanzas(cask_file):
    """What each stanza of the cask was given, as Ruby evaluates the file."""
    code, out, err = run(RUBY, STANZAS, cask_file)
    assert code == 0, f"{cask_file} does not evaluate as a cask: {err}"
    return json.loads(out)


def make_zip(path, names):
    """A zip holding small files of those names (a name ending in / is a folder)."""
    with zipfile.ZipFile(path, "w") as archive:
        for name in names:
            archive.writestr(name, "" if name.endswith("/") else f"contents of {name}\n")


class ReleaseVersionTest(unittest.TestCase):
    @unittest.skipUnless(PROJECT_VERSION, NO_VERSION)
    def test_version_is_cmakes(self):
        outputs = release_outputs()
        self.assertEqual(outputs["version"], PROJECT_VERSION)
        self.assertEqual(set(outputs), {"version", "app_zip", "cli_zip"})

    @unittest.skipUnless(PROJECT_VERSION, NO_VERSION)
    def test_tag_check(self):
        # (tag, accepted): only "v" + the version exactly.
        version = PROJECT_VERSION
        cases = [
            (f"v{version}", True),
            (version, False),
            (f"V{version}", False),
            (f"v{version}.1", False),
            (f"v{version}-rc1", False),
            (f"v{version}0", False),
            (f"refs/tags/v{version}", False),
            (f"v{version} ", False),
            ("v" + re.sub(r"[0-9]+$", lambda last: str(int(last.group()) + 1), version), False),
            ("", False),
        ]
        for tag, accepted in cases:
            with self.subTest(tag=tag):
                code, out, err = release_version("--tag", tag)
                if accepted:
                    self.assertEqual(code, 0, err)
                    self.assertIn(f"version={version}\n", out)
                else:
                    self.assertEqual(code, 1, out + err)
                    self.assertIn(f'tag "{tag}" is not "v{version}"', err)
                    # Nothing for the step's outputs, so that no later step takes a version.
                    self.assertEqual(out, "")

    def test_reading_cmakelists(self):
        # (what, CMakeLists.txt, the version read or None when it must be refused)
        cases = [
            ("one line, after cmake_minimum_required's own VERSION",
             "cmake_minimum_required(VERSION 3.25)\nproject(gorvath_kelvo VERSION 1.2.3 LANGUAGES C CXX)\n", "1.2.3"),
            ("over several lines", "project(\n  gorvath_kelvo\n  VERSION 4.5\n  LANGUAGES CXX)\n", "4.5"),
            ("a project() commented out is not read",
             "# project(gorvath_kelvo VERSION 9.9.9)\nPROJECT(gorvath_kelvo VERSION 1.0.0)\n", "1.0.0"),
            ("no VERSION", "project(gorvath_kelvo LANGUAGES CXX)\n", None),
            ("a VERSION that is not numbers", "project(gorvath_kelvo VERSION 1.x LANGUAGES CXX)\n", None),
            ("two project() calls", "project(a VERSION 1.0)\nproject(b VERSION 2.0)\n", None),
            ("no project()", "cmake_minimum_required(VERSION 3.25)\n", None),
        ]
        for what, text, version in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                path = os.path.join(folder, "CMakeLists.txt")
                with open(path, "w", encoding="utf-8") as file:
                    file.write(text)
                code, out, err = release_version("--cmakelists", path)
                if version is None:
                    self.assertEqual(code, 2, out)
                    self.assertIn(path, err)
                else:
                    self.assertEqual(code, 0, err)
                    self.assertIn(f"version={version}\n", out)

    def test_workflow_runs_the_scripts(self):
        # The release job checks its tag and writes its cask with these scripts, not with
        # its own copies of what they do.
        with open(WORKFLOW, encoding="utf-8") as file:
            workflow = file.read()
        for command in ('scripts/release-version.py --tag "$TAG"', "scripts/write-cask.py --version"):
            with self.subTest(command):
                self.assertTrue(command in workflow, f"{WORKFLOW} does not run {command}")


@unittest.skipUnless(PROJECT_VERSION, NO_VERSION)
class CaskTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(os.path.join(ROOT, "cmake", "Info.plist.in"), "rb") as file:
            cls.info = plistlib.load(file)
        with open(os.path.join(ROOT, "cmake", "macos.cmake"), encoding="utf-8") as file:
            cls.minimum = re.search(r"set\(GK_MACOS_MINIMUM_VERSION\s+([0-9.]+)\)", file.read()).group(1)
        with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as file:
            cls.bundle = re.search(r'gk_apple_application\(gorvath-kelvo\s+"\$\{CMAKE_BINARY_DIR\}/([^"]+)"\)',
                                   file.read()).group(1)
        cls.outputs = release_outputs()

    @unittest.skipUnless(RUBY, NO_RUBY)
    def test_cask_follows_the_project(self):
        cask = stanzas(CASK)
        identifier = self.info["CFBundleIdentifier"]
        app_zip = self.outputs["app_zip"]
        binary = cask["binary"][0]
        # (stanza, what the cask gives, what the project makes it)
        cases = [
            ("token, the file's name", cask["token"], os.path.splitext(os.path.basename(CASK))[0]),
            ("version", cask["version"], PROJECT_VERSION),
            ("url, the release's app zip under its tag", cask["url"],
             f"https://github.com/@REPOSITORY@/releases/download/v{PROJECT_VERSION}/{app_zip}"),
            ("homepage", cask["homepage"], "https://github.com/@REPOSITORY@"),
            ("sha256, left to the release", cask["sha256"], "@SHA256@"),
            ("depends_on macos, the minimum's major release", cask["depends_on"],
             [{"macos": ":" + MACOS_RELEASES[self.minimum.split(".")[0]]}]),
            ("app, the bundle the Mac build lays out", cask["app"], [self.bundle]),
            ("binary, the bundle's executable", cask["binary"], [self.info["CFBundleExecutable"]]),
            ("binary, outside any bundle (else the menu-bar face starts)",
             [part for part in binary.split("/") if part.endswith(".app")], []),
            ("uninstall quit, the bundle identifier", cask["uninstall"], [{"quit": identifier}]),
            ("zap trash, the identifier's files under ~/Library",
             [path for path in cask["zap"][0]["trash"] if not (path.startswith("~/Library/") and identifier in path)],
             []),
        ]
        for what, got, expected in cases:
            with self.subTest(what):
                self.assertEqual(got, expected)
        for text in ("tccutil reset Accessibility " + identifier,
                     f'xattr -dr com.apple.quarantine "/Applications/{self.bundle}"',
                     f'xattr -d com.apple.quarantine "/opt/homebrew/Caskroom/gorvath-kelvo/{PROJECT_VERSION}/{binary}"'):
            with self.subTest("caveats", text=text):
                self.assertIn(text, cask["caveats"])

    def write_cask(self, folder, zip_name, zip_names, version=None, repository="someone/gorvath-kelvo"):
        zip_path = os.path.join(folder, zip_name)
        make_zip(zip_path, zip_names)
        output = os.path.join(folder, "gorvath-kelvo.rb")
        code, out, err = script_main.call(WRITE_CASK_SCRIPT, ["--version", version or PROJECT_VERSION, "--repository",
                                                              repository, "--zip", zip_path, "--output", output])
        return code, err, zip_path, output

    def release_zip(self):
        return [f"{self.bundle}/", f"{self.bundle}/Contents/Info.plist",
                f"{self.bundle}/Contents/MacOS/gorvath-kelvo", "gorvath-kelvo"]

    def test_write_cask(self):
        with tempfile.TemporaryDirectory() as folder:
            code, err, zip_path, output = self.write_cask(folder, self.outputs["app_zip"], self.release_zip())
            self.assertEqual(code, 0, err)
            with open(zip_path, "rb") as file:
                digest = hashlib.sha256(file.read()).hexdigest()
            with open(output, encoding="utf-8") as file:
                text = file.read()
            self.assertNotRegex(text, r"@[A-Z0-9_]+@")
            if not RUBY:
                self.skipTest(NO_RUBY)
            cask = stanzas(output)
            self.assertRegex(cask["sha256"], r"\A[0-9a-f]{64}\Z")
            self.assertEqual(cask["sha256"], digest)
            self.assertEqual(cask["url"], "https://github.com/someone/gorvath-kelvo/releases/download/"
                                          f"v{PROJECT_VERSION}/{self.outputs['app_zip']}")
            self.assertEqual(cask["homepage"], "https://github.com/someone/gorvath-kelvo")
            self.assertEqual(cask["version"], PROJECT_VERSION)

    def test_write_cask_refuses(self):
        app_zip, cli_zip = self.outputs["app_zip"], self.outputs["cli_zip"]
        bundle_only = [name for name in self.release_zip() if name != "gorvath-kelvo"]
        # (what, zip name, zip contents, version, repository, the refusal's words)
        cases = [
            ("the command-line zip", cli_zip, self.release_zip(), None, "a/b", f'downloads "{app_zip}"'),
            ("a zip of the bundle alone", app_zip, bundle_only, None, "a/b", 'no file "gorvath-kelvo"'),
            ("a zip with the command line beside no bundle", app_zip, ["gorvath-kelvo"], None, "a/b",
             f'no "{self.bundle}/"'),
            ("a version the cask does not say", "Gorvath-Kelvo-9.9.9.zip", self.release_zip(), "9.9.9", "a/b",
             "the release is version 9.9.9"),
            ("a repository that is no owner/name", app_zip, self.release_zip(), None, "gorvath-kelvo",
             "is not a GitHub owner/name"),
            ("a repository that would end the Ruby string", app_zip, self.release_zip(), None,
             'a/b"; system("true', "is not a GitHub owner/name"),
        ]
        for what, zip_name, names, version, repository, words in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                code, err, _, output = self.write_cask(folder, zip_name, names, version, repository)
                self.assertEqual(code, 1, err)
                self.assertIn(words, err)
                self.assertFalse(os.path.exists(output))


if __name__ == "__main__":
    unittest.main()
