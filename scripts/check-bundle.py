#!/usr/bin/env python3
"""Reads a built application bundle as a Mac would, for scripts/check-macos.sh.

Usage: check-bundle.py BUNDLE MINIMUM OTOOL CODESIGN_LOG

Info.plist must parse as a property list and name the executable, the identifier, an agent
application (LSUIElement) and MINIMUM as LSMinimumSystemVersion; the executable must be
universal (x86_64 and arm64) with MINIMUM as each slice's minimum macOS (LC_BUILD_VERSION);
and the last signing call in CODESIGN_LOG (made by scripts/codesign-standin) must cover the
bundle's files as they are now and come after their last change. Prints one line per fault
and exits 1 on any.
"""
import hashlib
import os
import plistlib
import re
import shlex
import subprocess
import sys

bundle, minimum, otool, codesign_log = sys.argv[1:5]
faults = []
contents = os.path.join(bundle, "Contents")
plist_path = os.path.join(contents, "Info.plist")
try:
    with open(plist_path, "rb") as file:
        info = plistlib.load(file)
except (OSError, plistlib.InvalidFileException, ValueError) as error:
    print(f"   FAILED {plist_path}: {error}")
    sys.exit(1)

expected = {"CFBundleExecutable": "gorvath-kelvo", "CFBundleIdentifier": "org.gorvathkelvo.GorvathKelvo",
            "CFBundlePackageType": "APPL", "LSUIElement": True, "LSMinimumSystemVersion": minimum}
for key, value in expected.items():
    if info.get(key) != value:
        faults.append(f"Info.plist: {key} is {info.get(key)!r}, not {value!r}")

executable = os.path.join(contents, "MacOS", str(info.get("CFBundleExecutable")))
if not os.access(executable, os.X_OK):
    faults.append(f"no executable at {executable}")
else:
    for arch in ("x86_64", "arm64"):
        result = subprocess.run([otool, "-l", "-arch", arch, executable], capture_output=True, text=True)
        versions = re.findall(r"cmd LC_BUILD_VERSION\s.*?minos (\S+)", result.stdout, re.S)
        if result.returncode != 0 or not versions:
            faults.append(f"{arch}: no slice with LC_BUILD_VERSION ({result.stderr.strip()[:120]})")
        elif versions != [minimum]:
            faults.append(f"{arch}: the slice's minimum macOS is {versions}, Info.plist says {minimum}")

# The signature: the stand-in lists each file's hash as it was when signed.
resources = os.path.join(contents, "_CodeSignature", "CodeResources")
signed_at = None
try:
    with open(codesign_log) as file:
        calls = [line.split(" ", 1) for line in file if line.strip()]
    for time, arguments in calls:
        words = shlex.split(arguments)
        if "--sign" in words and os.path.realpath(words[-1]) == os.path.realpath(bundle):
            signed_at = int(time)
except OSError:
    pass
if signed_at is None or not os.path.isfile(resources):
    faults.append("the bundle was never signed")
else:
    listed = {}
    with open(resources) as file:
        for line in file:
            digest, name = line.rstrip("\n").split("  ", 1)
            listed[name] = digest
    for name in ("Contents/Info.plist", "Contents/MacOS/gorvath-kelvo"):
        path = os.path.join(bundle, name)
        if not os.path.isfile(path):
            continue
        with open(path, "rb") as file:
            digest = hashlib.sha256(file.read()).hexdigest()
        if listed.get(name) != digest:
            faults.append(f"the signature does not cover {name} as it is now")
        if os.stat(path).st_mtime_ns > signed_at:
            faults.append(f"{name} changed after the last signing")

for fault in faults:
    print(f"   FAILED {bundle}: {fault}")
if faults:
    sys.exit(1)
print(f"   ok  {os.path.basename(bundle)}: Info.plist parses (agent, minimum {minimum}), x86_64 and arm64 slices "
      f"for macOS {minimum}, signed after the last change")
