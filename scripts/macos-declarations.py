#!/usr/bin/env python3
"""Reads the Apple backend's macOS declarations (src/platform/apple/macos.h) with clang's own
parser, in the mode where every name is declared by the project, and from them:

  tbd          writes text stubs (TAPI v4) for the frameworks and libobjc, listing exactly
               the functions and variables the declarations give each library;
  crosscheck   writes a C++ source that, compiled against the Darwin header set or a Mac's
               SDK, checks every declared function, variable, type, structure, enumerator and
               constant against the declaration those headers have for the same name (one
               file for both architectures);
  symbols      writes the list of every function and variable the declarations give each
               library, for the first-run check on a Mac that looks each one up there;
               with --check (for either), fails when the file differs from what it would
               write;
  generated    writes (or with --check, checks) every generated file in --dir at once:
               declarations_check.cpp, symbols.inc, appkit_check.mm;
  libsystem    checks that every function and variable declared for libSystem (dispatch,
               Mach, Darwin's C library) is listed by the Darwin header set's libSystem.tbd;
  binds        checks a linked Mach-O executable: every symbol it imports from a library with
               a generated stub binds to that library;
  seam         checks that every function the platform headers (src/platform/*.h) declare is
               defined by the objects of a build, whether or not the program calls it;
  appkit       writes the Objective-C++ source that checks our declarations of AppKit's and
               Foundation's types and constants (ours in every build, as those frameworks
               declare them in Objective-C only) against the SDK's, on a Mac only (with
               --check, fails when the file differs from what it would write);
  encodings    reads the LLVM IR of tests/macos/encoding_check.mm and checks
               that each type's compile-time encoding (gk_ours_<name>) is clang's @encode
               (gk_clang_<name>);
  addresses    checks that every declaration the Darwin header set cannot check (one a Darwin
               build still takes from our files: CoreGraphics, Accessibility, ColorSync,
               CFFileDescriptor, host_statistics, the ARC entry points, the AppKit and
               Foundation constants...) carries in its `///` comment the address of the
               documentation page it was written from.

Each declaration file belongs to one library; the file a declaration comes from is the one
clang's AST gives for it.
"""

import argparse
import functools
import json
import os
import re
import subprocess
import sys

ARCHS = ("x86_64", "arm64")
LINUX_TRIPLES = {"x86_64": "x86_64-linux-gnu", "arm64": "aarch64-linux-gnu"}

# Declaration file -> (library, install name). libSystem's names are checked against the
# Darwin header set's own stub instead of being generated.
LIBRARIES = {
    "core_foundation.h": ("CoreFoundation",
                          "/System/Library/Frameworks/CoreFoundation.framework/Versions/A/CoreFoundation"),
    "core_graphics.h": ("CoreGraphics",
                        "/System/Library/Frameworks/CoreGraphics.framework/Versions/A/CoreGraphics"),
    "application_services.h": ("ApplicationServices",
                               "/System/Library/Frameworks/ApplicationServices.framework/Versions/A/ApplicationServices"),
    "appkit_constants.h": ("AppKit", "/System/Library/Frameworks/AppKit.framework/Versions/C/AppKit"),
    "foundation_constants.h": ("Foundation", "/System/Library/Frameworks/Foundation.framework/Versions/C/Foundation"),
    "service_management.h": ("ServiceManagement",
                             "/System/Library/Frameworks/ServiceManagement.framework/Versions/A/ServiceManagement"),
    "objc.h": ("objc", "/usr/lib/libobjc.A.dylib"),
    "dispatch.h": ("System", "/usr/lib/libSystem.B.dylib"),
    "mach.h": ("System", "/usr/lib/libSystem.B.dylib"),
    "darwin.h": ("System", "/usr/lib/libSystem.B.dylib"),
    # libSystem re-exports libdyld; the Darwin header set has no <dlfcn.h>, so the dynamic
    # linker's functions get a stub of their own library.
    "dyld.h": ("dyld", "/usr/lib/system/libdyld.dylib"),
}
FRAMEWORKS = ("CoreFoundation", "CoreGraphics", "ApplicationServices", "AppKit", "Foundation", "ServiceManagement")
# Frameworks the program loads for their Objective-C classes alone (looked up by name at run
# time): linked although no symbol of theirs is named, so their stubs may export nothing.
CLASSES_ONLY = ("ServiceManagement",)


def fail(message):
    print(f"error: {message}", file=sys.stderr)
    sys.exit(1)


@functools.lru_cache(maxsize=None)
def parse(clang, src, arch):
    """The JSON AST of macos.h in the project's own-declarations mode for `arch`."""
    command = [clang, "-x", "c++", "-std=c++23", "-fblocks", "-ffreestanding", f"--target={LINUX_TRIPLES[arch]}",
               "-fsyntax-only", "-Xclang", "-ast-dump=json", "-I", src, "-"]
    result = subprocess.run(command, input='#include "platform/apple/macos.h"\n', capture_output=True, text=True)
    if result.returncode != 0:
        fail(f"clang could not parse the declarations for {arch}:\n{result.stderr}")
    return json.loads(result.stdout)


@functools.lru_cache(maxsize=None)
def macros(clang, src, arch):
    """Object-like macros the declarations define: name -> replacement text."""
    def defined(text):
        command = [clang, "-x", "c++", "-std=c++23", "-fblocks", "-ffreestanding",
                   f"--target={LINUX_TRIPLES[arch]}", "-E", "-dM", "-I", src, "-"]
        result = subprocess.run(command, input=text, capture_output=True, text=True)
        if result.returncode != 0:
            fail(f"clang could not preprocess the declarations:\n{result.stderr}")
        found = {}
        for line in result.stdout.splitlines():
            match = re.match(r"#define ([A-Za-z_][A-Za-z0-9_]*)(\(.*?\))?(?: (.*))?$", line)
            if match and match.group(2) is None:
                found[match.group(1)] = match.group(3) or ""
        return found
    baseline = defined("#include <stddef.h>\n#include <stdint.h>\n")
    ours = defined('#include "platform/apple/macos.h"\n')
    return {name: text for name, text in ours.items()
            if name not in baseline and not name.startswith("GK_") and not name.startswith("__")}


class Declarations:
    """The top-level declarations of the AST, each with the declaration file it comes from."""

    def __init__(self, ast):
        self.items = []
        self.paths = {}  # declaration id -> the full path of the file it comes from
        self._file = None
        self._walk(ast, record=False, c_linkage=False)

    def _walk(self, node, record, c_linkage):
        if isinstance(node, list):
            for item in node:
                self._walk(item, record, c_linkage)
            return
        if not isinstance(node, dict):
            return
        is_decl = "kind" in node and "id" in node
        for key, value in node.items():
            # clang writes a location's file only when it differs from the previous location
            # written, so the current file is tracked through the whole dump in order; the
            # file of an include site does not count.
            if key == "includedFrom":
                continue
            if key == "file":
                self._file = value
                continue
            if key == "inner" and is_decl:
                kind = node["kind"]
                inside_c = c_linkage or (kind == "LinkageSpecDecl" and node.get("language") == "C")
                self._walk(value, kind in ("TranslationUnitDecl", "LinkageSpecDecl"), inside_c)
                continue
            self._walk(value, False, c_linkage)
            if key == "loc" and is_decl and record:
                self.items.append((node, os.path.basename(self._file or ""), c_linkage))
                self.paths[node["id"]] = self._file or ""

    def symbols(self):
        """(library, symbol, kind) for every function and variable with C linkage that an
        image must export: not inline, not static, variables only when extern."""
        found = []
        for node, file, c_linkage in self.items:
            kind = node["kind"]
            if not c_linkage or node.get("isImplicit"):
                continue
            if kind == "FunctionDecl":
                if node.get("inline") or node.get("storageClass") == "static":
                    continue
            elif kind == "VarDecl":
                if node.get("storageClass") != "extern":
                    continue
            else:
                continue
            if file not in LIBRARIES:
                fail(f"{node['name']} is declared in {file}, which belongs to no library")
            found.append((LIBRARIES[file][0], "_" + node["name"], kind))
        return found


def tbd_text(library, install_name, exports):
    """A TAPI v4 stub; `exports` maps each symbol to the architectures that export it."""
    def quoted_list(names, indent):
        lines, line = [], []
        for name in names:
            item = f"'{name}'"
            if line and len(", ".join(line + [item])) > 80:
                lines.append(", ".join(line) + ",")
                line = []
            line.append(item)
        lines.append(", ".join(line))
        return ("\n" + " " * indent).join(lines)

    text = ["--- !tapi-tbd",
            f"# {library} stub generated by scripts/macos-declarations.py from src/platform/apple/macos.h:",
            "# exactly the functions and variables the project declares for it.",
            "tbd-version:     4",
            "targets:         [ x86_64-macos, arm64-macos ]",
            f"install-name:    '{install_name}'",
            "current-version: 1",
            "compatibility-version: 1"]
    if exports:
        text.append("exports:")
    groups = {}
    for symbol, archs in exports.items():
        groups.setdefault(tuple(a for a in ARCHS if a in archs), []).append(symbol)
    for archs, names in sorted(groups.items(), key=lambda group: -len(group[0])):
        text.append(f"  - targets:         [ {', '.join(a + '-macos' for a in archs)} ]")
        text.append(f"    symbols:         [ {quoted_list(sorted(names), 23)} ]")
    text.append("...")
    return "\n".join(text) + "\n"


def per_library(clang, src):
    """library -> symbol -> set of architectures."""
    libraries = {}
    for arch in ARCHS:
        for library, symbol, _ in Declarations(parse(clang, src, arch)).symbols():
            libraries.setdefault(library, {}).setdefault(symbol, set()).add(arch)
    return libraries


def command_tbd(args):
    libraries = per_library(args.clang, args.src)
    for library in CLASSES_ONLY:
        libraries.setdefault(library, {})
    os.makedirs(args.out, exist_ok=True)
    install_names = {library: name for library, name in LIBRARIES.values()}
    written = []
    for library, exports in sorted(libraries.items()):
        if library == "System":
            continue
        if library in FRAMEWORKS:
            directory = os.path.join(args.out, f"{library}.framework")
            os.makedirs(directory, exist_ok=True)
            path = os.path.join(directory, f"{library}.tbd")
        else:
            path = os.path.join(args.out, f"lib{library}.tbd")
        with open(path, "w") as stub:
            stub.write(tbd_text(library, install_names[library], exports))
        counts = [str(sum(arch in archs for archs in exports.values())) for arch in ARCHS]
        written.append(f"{library} {counts[0] if len(set(counts)) == 1 else '/'.join(counts)}")
    print(f"    stubs ({'/'.join(ARCHS)} symbols): {', '.join(written)}")


def write_or_check(path, text, check, what):
    """Writes a generated file, or with `check` fails when the committed one differs."""
    if check:
        try:
            with open(path) as file:
                committed = file.read()
        except OSError:
            committed = None
        if committed != text:
            fail(f"{path} is not what the declarations make ({what}); write it again with "
                 "scripts/check-macos.sh --write-generated")
        print(f"    {path} is up to date with the declarations ({what})")
        return
    with open(path, "w") as file:
        file.write(text)
    print(f"    wrote {path} ({what})")


def per_arch_sections(bodies):
    """One text for both architectures from each one's lines: the lines both have, then
    each one's own under #if."""
    x86, arm = bodies["x86_64"], bodies["arm64"]
    common = [line for line in x86 if line in arm]
    lines = list(common)
    only_x86 = [line for line in x86 if line not in arm]
    only_arm = [line for line in arm if line not in x86]
    if only_x86 or only_arm:
        lines.append("#if defined(__x86_64__)")
        lines += only_x86
        lines.append("#else")
        lines += only_arm
        lines.append("#endif")
    return lines


def command_symbols(args):
    install_names = {library: name for library, name in LIBRARIES.values()}
    bodies = {}
    for arch in ARCHS:
        entries = sorted(set(Declarations(parse(args.clang, args.src, arch)).symbols()))
        bodies[arch] = [f'{{"{library}", "{install_names[library]}", "{symbol[1:]}", '
                        f'{"true" if kind == "FunctionDecl" else "false"}}},'
                        for library, symbol, kind in entries]
    lines = ["// Generated by scripts/macos-declarations.py symbols from src/platform/apple/macos.h: every",
             "// function and variable the declarations give a library (its name, its install name, the",
             "// symbol's name without the leading underscore, whether it is a function). Do not edit:",
             "// scripts/check-macos.sh --write-generated writes it again.",
             *per_arch_sections(bodies)]
    count = len(bodies["arm64"])
    write_or_check(args.out, "\n".join(lines) + "\n", args.check, f"{count} symbols")


def command_libsystem(args):
    with open(args.libsystem) as stub:
        text = stub.read()
    exported = {arch: set() for arch in ARCHS}
    for block in re.finditer(r"- targets:\s*\[([^\]]*)\]\s*symbols:\s*\[([^\]]*)\]", text):
        archs = [a.strip().replace("-macos", "") for a in block.group(1).split(",")]
        names = set(re.findall(r"'([^']+)'", block.group(2)))
        for arch in archs:
            exported.setdefault(arch, set()).update(names)
    missing = []
    count = 0
    for arch in ARCHS:
        for library, symbol, _ in Declarations(parse(args.clang, args.src, arch)).symbols():
            if library != "System":
                continue
            count += 1
            if symbol not in exported.get(arch, set()):
                missing.append(f"{symbol} ({arch})")
    if missing:
        fail("declared for libSystem but not in its stub: " + ", ".join(missing))
    print(f"    {count // len(ARCHS)} libSystem functions and variables (dispatch, Mach, Darwin) are in libSystem.tbd")


def type_text(node):
    return node["type"]["qualType"]


def crosscheck_blocks(clang, src, arch):
    """For one architecture, the checks of every declaration, one text (of one or more
    lines) per declaration, and how many of each kind."""
    declarations = Declarations(parse(clang, src, arch))
    # A structure declared as `typedef struct { ... } Name;` is spelled `struct Name` in the
    # AST's types, which C++ does not accept for a typedef name.
    anonymous = set()
    pending = None
    for node, _, _ in declarations.items:
        if node["kind"] in ("RecordDecl", "CXXRecordDecl") and node.get("completeDefinition") and not node.get("name"):
            pending = node
        elif node["kind"] == "TypedefDecl" and pending is not None and type_text(node) == f"struct {node['name']}":
            anonymous.add(node["name"])
            pending = None

    def spelled(text):
        return re.sub(r"\bstruct (\w+)", lambda m: m.group(1) if m.group(1) in anonymous else m.group(0), text)

    blocks = []
    counts = {"functions": 0, "variables": 0, "types": 0, "structures": 0, "enumerators": 0, "macros": 0}
    pending = None
    unnamed_enum = None
    for node, file, c_linkage in declarations.items:
        kind = node["kind"]
        name = node.get("name")
        # An enum without a tag is named by the typedef right after it, if any.
        unnamed_before, unnamed_enum = unnamed_enum, None
        if file not in LIBRARIES:
            continue
        if kind == "FunctionDecl" and c_linkage:
            # A pointer to the function with our prototype, initialised with the headers'
            # function: any difference but an added nothrow is an error.
            blocks.append(f"[[maybe_unused]] static std::add_pointer_t<{spelled(type_text(node))}> const "
                          f"gk_function_{name} = &::{name};")
            counts["functions"] += 1
        elif kind == "VarDecl" and c_linkage and node.get("storageClass") == "extern":
            blocks.append(f"static_assert(std::is_same_v<decltype(::{name}), {spelled(type_text(node))}>, \"{name}\");")
            counts["variables"] += 1
        elif kind == "TypedefDecl":
            if name in anonymous:
                blocks.append("\n".join(record_check(name, pending, name, spelled)))
                counts["structures"] += 1
                continue
            if type_text(node) == f"enum {name}" and unnamed_before is not None:
                # A typedef of an enum without a tag of its own: the type has no other name to
                # compare with, so its underlying type is compared.
                blocks.append(f"static_assert(std::is_same_v<std::underlying_type_t<::{name}>, {unnamed_before}>, "
                              f"\"{name}\");")
                counts["types"] += 1
                continue
            blocks.append(f"static_assert(std::is_same_v<::{name}, {spelled(type_text(node))}>, \"{name}\");")
            counts["types"] += 1
        elif kind in ("RecordDecl", "CXXRecordDecl") and node.get("completeDefinition"):
            if not name:
                pending = node
            elif any(field["kind"] == "FieldDecl" for field in node.get("inner", [])):
                blocks.append("\n".join(record_check(f"struct {name}", node, name, spelled)))
                counts["structures"] += 1
        elif kind == "EnumDecl":
            fixed = node.get("fixedUnderlyingType")
            if not name and fixed:
                unnamed_enum = fixed["qualType"]
            if name and fixed:
                blocks.append(f"static_assert(std::is_same_v<std::underlying_type_t<enum ::{name}>, "
                              f"{fixed['qualType']}>, \"{name}\");")
                counts["types"] += 1
            for constant in node.get("inner", []):
                if constant.get("kind") != "EnumConstantDecl":
                    continue
                value = enumerator_value(constant)
                blocks.append(f"static_assert(::{constant['name']} == {value}, \"{constant['name']}\");")
                counts["enumerators"] += 1
    for name, text in sorted(macros(clang, src, arch).items()):
        blocks.append(f"static_assert(({name}) == ({text}), \"{name}\");")
        counts["macros"] += 1
    return blocks, counts


def command_crosscheck(args):
    bodies = {}
    for arch in ARCHS:
        bodies[arch], counts = crosscheck_blocks(args.clang, args.src, arch)
    lines = ["// Generated by scripts/macos-declarations.py crosscheck: the project's own macOS declarations,",
             "// as written for a build without Apple's headers, checked against the declarations of the same",
             "// names in the headers this file is compiled with: the Darwin header set on Linux",
             "// (scripts/check-macos.sh), the SDK on a Mac. Do not edit: scripts/check-macos.sh",
             "// --write-generated writes it again.",
             '#include "platform/apple/macos.h"',
             "#include <cstddef>",
             "#include <type_traits>",
             "#include <utility>",
             *per_arch_sections(bodies)]
    write_or_check(args.out, "\n".join(lines) + "\n", args.check,
                   ", ".join(f"{count} {what}" for what, count in counts.items()))


def enumerator_value(constant):
    for child in constant.get("inner", []):
        if "value" in child:
            return child["value"]
    fail(f"no value for the enumerator {constant['name']}")


def record_check(spelled_record, node, label, spelled):
    """The structure has the same fields, of the same types, at the same offsets, and the
    same size as ours."""
    fields = [(field["name"], spelled(type_text(field))) for field in node.get("inner", [])
              if field["kind"] == "FieldDecl"]
    mirror = f"GkMirror_{label.replace('struct ', '')}"
    lines = [f"struct {mirror} {{"]
    lines += [f"  std::type_identity_t<{text}> {name};" for name, text in fields]
    lines.append("};")
    lines.append(f"static_assert(sizeof({mirror}) == sizeof({spelled_record}), \"size of {spelled_record}\");")
    for name, text in fields:
        lines.append(f"static_assert(offsetof({mirror}, {name}) == offsetof({spelled_record}, {name}), "
                     f"\"{spelled_record}::{name}\");")
        lines.append(f"static_assert(std::is_same_v<decltype(std::declval<{spelled_record}&>().{name}), {text}>, "
                     f"\"type of {spelled_record}::{name}\");")
    return lines


def command_binds(args):
    """Checks the executable's imports against the stubs: a symbol a stub lists must bind to
    that stub's library, whatever other library also exports it."""
    expected = {symbol: library for library, symbol, _ in Declarations(parse(args.clang, args.src, args.arch)).symbols()
                if library != "System"}
    result = subprocess.run([args.objdump, "--macho", "--dyld-info", args.executable], capture_output=True, text=True)
    if result.returncode != 0:
        fail(f"{args.objdump} could not read {args.executable}:\n{result.stderr}")
    bound = {}
    for line in result.stdout.splitlines():
        fields = line.split()
        if len(fields) < 2 or not fields[-1].startswith("_"):
            continue
        library = fields[-2]
        if library == "weak":
            # A weak definition the program itself exports (inline C++), coalesced at load time.
            continue
        bound.setdefault(fields[-1], set()).add(library.removeprefix("lib").split(".")[0] if library.startswith("lib") else library)
    wrong = []
    for symbol, libs in sorted(bound.items()):
        if symbol in expected and libs != {expected[symbol]}:
            wrong.append(f"{symbol} binds to {', '.join(sorted(libs))}, not {expected[symbol]}")
    if wrong:
        fail("imports bound to the wrong library:\n  " + "\n  ".join(wrong))
    if not bound:
        fail(f"found no imports in {args.executable} (llvm-objdump --dyld-info gave none)")
    per_lib = {}
    for symbol, libs in bound.items():
        for lib in libs:
            per_lib[lib] = per_lib.get(lib, 0) + 1
    print("    imports by library: " + ", ".join(f"{lib} {count}" for lib, count in sorted(per_lib.items())))


def json_values(text):
    """The JSON values of a text that holds several one after another (clang's AST dump with a
    filter writes one per matching declaration)."""
    decoder = json.JSONDecoder()
    index = 0
    while True:
        while index < len(text) and text[index].isspace():
            index += 1
        if index >= len(text):
            return
        value, index = decoder.raw_decode(text, index)
        yield value


def command_seam(args):
    """Every function of the platform namespace that the headers declare without defining it
    (not inline, not defaulted or deleted, not a template) must be a defined external symbol
    of one of the objects."""
    declared = {}

    def walk(node, scope):
        if not isinstance(node, dict):
            return
        kind = node.get("kind")
        if kind in ("FunctionDecl", "CXXMethodDecl", "CXXConstructorDecl", "CXXDestructorDecl"):
            has_body = any(child.get("kind") == "CompoundStmt" for child in node.get("inner", []))
            if (node.get("mangledName") and not has_body and not node.get("inline") and not node.get("constexpr")
                    and not node.get("explicitlyDefaulted") and not node.get("explicitlyDeleted")
                    and scope[:2] == ["gorvath_kelvo", "platform"]):
                declared[node["mangledName"]] = "::".join(scope + [node["name"]])
            return
        if kind in ("ClassTemplateDecl", "FunctionTemplateDecl"):
            return
        inner_scope = scope + [node["name"]] if kind in ("NamespaceDecl", "CXXRecordDecl") and node.get("name") else scope
        for child in node.get("inner", []):
            walk(child, inner_scope)

    with open(args.ast) as dump:
        for value in json_values(dump.read()):
            walk(value, [])
    if not declared:
        fail(f"found no platform functions in {args.ast}")
    with open(args.objects) as listing:
        objects = [line.strip() for line in listing if line.strip()]
    # Universal objects hold a slice per architecture: only the one asked for is read.
    arch = [f"--arch={args.arch}"] if args.arch else []
    result = subprocess.run([args.nm, "--defined-only", "--extern-only", "--just-symbol-name", *arch, *objects],
                            capture_output=True, text=True)
    if result.returncode != 0:
        fail(f"{args.nm} could not read the objects:\n{result.stderr}")
    defined = set(result.stdout.split())
    missing = sorted(name for symbol, name in declared.items() if symbol not in defined)
    if missing:
        fail(f"{len(missing)} of the {len(declared)} functions the platform headers declare are defined nowhere:\n  "
             + "\n  ".join(missing))
    print(f"    all {len(declared)} functions the platform headers declare are defined")


# The pages a declaration may cite: Apple's documentation (its manual pages for the C library
# parts it documents no other way), and for the ARC entry points, which Apple documents
# nowhere, clang's Objective-C ARC reference.
DOCUMENTATION = re.compile(r"https://(developer\.apple\.com/documentation/|"
                           r"developer\.apple\.com/library/archive/documentation/System/Conceptual/ManPages_iPhoneOS/|"
                           r"clang\.llvm\.org/docs/AutomaticReferenceCounting\.html#)\S+")


def comment_text(node):
    """The text of the declaration's attached `///` comment, or ""."""
    texts = []

    def walk(child):
        if isinstance(child, dict):
            if child.get("kind") == "TextComment":
                texts.append(child.get("text", ""))
            for grandchild in child.get("inner", []):
                walk(grandchild)

    for child in node.get("inner", []):
        if child.get("kind") == "FullComment":
            walk(child)
    return " ".join(texts)


def command_addresses(args):
    """Every declaration of ours that a Darwin build still uses (so no Darwin header checks
    it) must cite its documentation page: functions, variables, types, structures and enums
    (an enum's address covers its enumerators; `typedef struct X X` is covered by X's)."""
    with open(args.ast) as dump:
        declarations = Declarations(json.load(dump))
    tags = {node["name"] for node, _, _ in declarations.items
            if node["kind"] in ("RecordDecl", "CXXRecordDecl", "EnumDecl") and node.get("name")}
    missing, misnamed, undated, count = [], [], [], 0
    for node, file, _ in declarations.items:
        path = declarations.paths[node["id"]]
        kind, name = node["kind"], node.get("name")
        if "platform/apple/declarations/" not in path or node.get("isImplicit"):
            continue
        if kind in ("RecordDecl", "CXXRecordDecl"):
            if not node.get("completeDefinition") or not name:
                continue
        elif kind == "TypedefDecl":
            if name in tags and type_text(node) in (f"struct {name}", f"enum {name}"):
                continue
        elif kind not in ("FunctionDecl", "VarDecl", "EnumDecl"):
            continue
        count += 1
        comment = comment_text(node)
        # A function or variable carries the first macOS that has it, so that a call newer
        # than the deployment target does not compile, or says that Apple gives none.
        if kind in ("FunctionDecl", "VarDecl") and not node.get("inline") and not node.get("constexpr"):
            dated = any(child.get("kind") == "AvailabilityAttr" for child in node.get("inner", []))
            if not dated and "gives no version" not in comment:
                undated.append(f"{file}: {name}")
        address = DOCUMENTATION.search(comment)
        if not address:
            label = name or "an anonymous enum (" + ", ".join(
                c["name"] for c in node.get("inner", []) if c.get("kind") == "EnumConstantDecl") + ")"
            missing.append(f"{file}: {label}")
        elif name and kind in ("FunctionDecl", "VarDecl"):
            # A page named after the C name (cffiledescriptorenablecallbacks(_:_:)) must name
            # this declaration: a name misspelled alike in the declaration and the call has a
            # stub, but not a page.
            page = re.sub(r"^\d+-", "", address.group(0).rstrip("/").rsplit("/", 1)[-1].split("(", 1)[0])
            if page.isalnum() and page.islower() and page[:2] == name.lower()[:2] and page != name.lower():
                misnamed.append(f"{file}: {name} cites the page of {page}")
    if not count:
        fail(f"found none of our declarations in {args.ast}")
    if misnamed:
        fail(f"{len(misnamed)} declaration(s) named otherwise than the page they cite:\n  " + "\n  ".join(misnamed))
    if missing:
        fail(f"{len(missing)} of the {count} declarations no Darwin header checks cite no documentation page "
             "(a `///` comment with its address):\n  " + "\n  ".join(missing))
    if undated:
        fail(f"{len(undated)} function(s) or variable(s) no Darwin header checks carry no availability "
             "(GK_MACOS_AVAILABLE, or a comment that Apple gives no version):\n  " + "\n  ".join(undated))
    print(f"    all {count} declarations no Darwin header checks cite the documentation page they were written from,"
          " and each function and variable among them its availability")


# The declaration files of what the Objective-C frameworks declare, ours in every build.
OBJC_FRAMEWORK_FILES = ("appkit_constants.h", "foundation_constants.h", "service_management.h")
SERVICE_MANAGEMENT_FILE = "service_management.h"
OBJECT = "struct objc_object *"


def literal_value(node):
    """The number a constant's initializer spells: a literal, its negation, through casts and
    parentheses."""
    kind = node.get("kind")
    if kind in ("IntegerLiteral", "FloatingLiteral"):
        return node["value"]
    if kind in ("ImplicitCastExpr", "CStyleCastExpr", "ParenExpr", "ConstantExpr", "CXXFunctionalCastExpr"):
        return literal_value(node["inner"][0])
    if kind == "UnaryOperator" and node.get("opcode") in ("-", "+"):
        value = literal_value(node["inner"][0])
        return value if node["opcode"] == "+" else (value[1:] if value.startswith("-") else "-" + value)
    fail(f"cannot read the value of a {kind}")


def canonical(node):
    return node["type"].get("desugaredQualType", node["type"]["qualType"])


def command_appkit(args):
    declarations = Declarations(parse(args.clang, args.src, "arm64"))
    # ServiceManagement's part in lists of its own: GNUstep, whose AppKit headers the file is
    # also compiled against, has no such framework.
    parts = {False: ([], [], []), True: ([], [], [])}
    counts = {"types": 0, "variables": 0, "constants": 0}
    for node, file, _ in declarations.items:
        if file not in OBJC_FRAMEWORK_FILES:
            continue
        types, values, records = parts[file == SERVICE_MANAGEMENT_FILE]
        kind, name = node["kind"], node.get("name")
        if kind == "TypedefDecl":
            target = canonical(node)
            if target == OBJECT:
                types.append(f"static_assert(object_pointer<::{name}>, \"{name} is an object pointer\");")
            elif target.startswith("struct "):
                types.append(f"static_assert(std::is_same_v<::{name}, {target}>, \"{name}\");")
            else:
                types.append(f"static_assert(same_scalar<::{name}, {target}>, \"{name}\");")
            counts["types"] += 1
        elif kind in ("RecordDecl", "CXXRecordDecl") and node.get("completeDefinition") and name:
            records.extend(record_check(f"struct {name}", node, name, lambda text: text))
        elif kind == "VarDecl" and node.get("storageClass") == "extern":
            target = canonical(node).removeprefix("const ").removesuffix(" const")
            if target == OBJECT or target == OBJECT + "const":
                test = f"object_pointer<std::remove_const_t<decltype(::{name})>>"
            else:
                test = f"same_scalar<std::remove_const_t<decltype(::{name})>, {target}>"
            types.append(f"static_assert(std::is_const_v<decltype(::{name})> && {test}, \"{name}\");")
            counts["variables"] += 1
        elif kind == "VarDecl" and node.get("constexpr"):
            value = literal_value(next(child for child in node["inner"] if child.get("kind") != "FullComment"))
            # Without ::, as the SDK may define it as a macro.
            ours = canonical(node).removeprefix("const ")
            values.append(f'  report.expect({name} == static_cast<{ours}>({value}), "{name} is {value} in the SDK, as the '
                          f'declarations have it", text({name}));')
            counts["constants"] += 1
    (types, values, records), (sm_types, sm_values, sm_records) = parts[False], parts[True]
    summary = (f"the {counts['types']} types and {counts['variables']} variables of AppKit, Foundation and ServiceManagement the "
               "declarations give")
    lines = ["// Generated by scripts/macos-declarations.py appkit: our declarations of AppKit's and Foundation's",
             "// types and constants (ours in every build: those frameworks declare them in Objective-C only)",
             "// against the SDK's, compiled as Objective-C++ on a Mac only, twice: with GK_SDK_CHECK (the",
             "// target gk_sdk_check) the types and variables are compared as it compiles; without it",
             "// (gk_macos_tests) the values, which AppKit may give as static constants that no constant",
             "// expression can read, are compared when the checks run. A difference of types then fails",
             "// gk_sdk_check alone, and every other check still runs. Do not edit:",
             "// scripts/check-macos.sh --write-generated writes it again.",
             "",
             "#import <AppKit/AppKit.h>",
             "",
             "// ServiceManagement's part on a Mac only: GNUstep, whose AppKit headers scripts/check-objc.sh",
             "// compiles this file against, has no such framework.",
             "#if defined(GK_SDK_CHECK) || defined(GK_MACOS_SDK)",
             "#define GK_SERVICE_MANAGEMENT 1",
             "#import <ServiceManagement/ServiceManagement.h>",
             "#else",
             "#define GK_SERVICE_MANAGEMENT 0",
             "#endif",
             "",
             "#ifdef GK_SDK_CHECK",
             "",
             "#include <cstddef>",
             "#include <type_traits>",
             "#include <utility>",
             "",
             "namespace {",
             "",
             "// A number type as ours names it; an enum of the SDK's (NS_OPTIONS) by its underlying type.",
             "template <class Sdk, class Ours>",
             "constexpr bool same_scalar = [] {",
             "  if constexpr (std::is_enum_v<Sdk>) {",
             "    return std::is_same_v<std::underlying_type_t<Sdk>, Ours>;",
             "  } else {",
             "    return std::is_same_v<Sdk, Ours>;",
             "  }",
             "}();",
             "",
             "// Our `id` stands for every object pointer (NSString *, ...).",
             "template <class Sdk>",
             "constexpr bool object_pointer = std::is_convertible_v<Sdk, id> && sizeof(Sdk) == sizeof(id);",
             "",
             "}  // namespace",
             "",
             *types,
             *records,
             "",
             "#if GK_SERVICE_MANAGEMENT",
             *sm_types,
             *sm_records,
             "#endif",
             "",
             "#else",
             "",
             '#include "macos/checks.h"',
             "",
             "namespace gorvath_kelvo::platform::macos_tests {",
             "",
             "void appkit_constants(Report& report) {",
             f'  report.row("{summary}", "compared with the SDK\'s when gk_sdk_check compiles, not here", true);',
             *values,
             "#if GK_SERVICE_MANAGEMENT",
             *sm_values,
             "#endif",
             "}",
             "",
             "}  // namespace gorvath_kelvo::platform::macos_tests",
             "",
             "#endif"]
    write_or_check(args.out, "\n".join(lines) + "\n", args.check,
                   ", ".join(f"{count} {what}" for what, count in counts.items()))


# The files generated from the declarations, in tests/macos, each with the
# command that writes it.
GENERATED = {"declarations_check.cpp": "crosscheck", "symbols.inc": "symbols", "appkit_check.mm": "appkit"}


def command_generated(args):
    """Every generated file, from one reading of the declarations per architecture."""
    for name, command in GENERATED.items():
        COMMANDS[command](argparse.Namespace(clang=args.clang, src=args.src, out=os.path.join(args.dir, name),
                                             check=args.check))


def ir_string(text):
    """The bytes of an LLVM IR string constant c"...", its escapes (\\HH) read."""
    return re.sub(r"\\([0-9A-Fa-f]{2})", lambda m: chr(int(m.group(1), 16)), text)


def command_encodings(args):
    with open(args.ir) as file:
        ir = file.read()
    found = {"clang": {}, "ours": {}}
    for side, name, value in re.findall(r'^@gk_(clang|ours)_(\w+) = .*?c"((?:[^"\\]|\\[0-9A-Fa-f]{2})*)"', ir, re.M):
        found[side][name] = ir_string(value).rstrip("\0")
    names = sorted(set(found["clang"]) | set(found["ours"]))
    if not names:
        fail(f"found no encodings in {args.ir}")
    wrong = [f"{name}: ours {found['ours'].get(name)!r}, clang's @encode {found['clang'].get(name)!r}"
             for name in names if found["ours"].get(name) != found["clang"].get(name)]
    if wrong:
        fail(f"{len(wrong)} compile-time encoding(s) differ from @encode ({args.arch}):\n  " + "\n  ".join(wrong))
    print(f"    {len(names)} types: the compile-time encodings are clang's @encode ({args.arch})")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--clang", required=True)
    parser.add_argument("--src", required=True, help="the include root (src/)")
    commands = parser.add_subparsers(dest="command", required=True)
    tbd = commands.add_parser("tbd")
    tbd.add_argument("--out", required=True)
    crosscheck = commands.add_parser("crosscheck")
    crosscheck.add_argument("--out", required=True)
    crosscheck.add_argument("--check", action="store_true")
    symbols = commands.add_parser("symbols")
    symbols.add_argument("--out", required=True)
    symbols.add_argument("--check", action="store_true")
    libsystem = commands.add_parser("libsystem")
    libsystem.add_argument("--libsystem", required=True)
    binds = commands.add_parser("binds")
    binds.add_argument("--arch", choices=ARCHS, required=True)
    binds.add_argument("--objdump", required=True)
    binds.add_argument("--executable", required=True)
    seam = commands.add_parser("seam")
    seam.add_argument("--ast", required=True, help="clang's JSON AST dump of the platform headers")
    seam.add_argument("--nm", required=True)
    seam.add_argument("--arch")
    seam.add_argument("--objects", required=True, help="a file listing the objects, one a line")
    appkit = commands.add_parser("appkit")
    appkit.add_argument("--out", required=True)
    appkit.add_argument("--check", action="store_true")
    encodings = commands.add_parser("encodings")
    encodings.add_argument("--ir", required=True, help="the LLVM IR of encoding_check.mm")
    encodings.add_argument("--arch", choices=ARCHS, required=True)
    addresses = commands.add_parser("addresses")
    addresses.add_argument("--ast", required=True, help="clang's JSON AST dump of macos.h for a Darwin target")
    generated = commands.add_parser("generated")
    generated.add_argument("--dir", required=True, help="the folder of the generated files")
    generated.add_argument("--check", action="store_true")
    args = parser.parse_args()
    COMMANDS[args.command](args)


COMMANDS = {"tbd": command_tbd, "crosscheck": command_crosscheck, "symbols": command_symbols,
            "libsystem": command_libsystem, "binds": command_binds, "seam": command_seam,
            "addresses": command_addresses, "encodings": command_encodings, "appkit": command_appkit,
            "generated": command_generated}


if __name__ == "__main__":
    main()
