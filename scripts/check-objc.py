#!/usr/bin/env python3
"""Checks the Objective-C side of the Apple backend against GNUstep, an independent
implementation of AppKit and Foundation: every class the bridge (src/platform/apple/
objc_bridge.h) names must exist, and every selector must be answered by the classes its table
entry names, as a class method (+) or an instance method (-), with a method type encoding
that is the same ABI as the entry's C prototype.

The bridge's tables are read from the code itself, with clang's JSON AST of objc_bridge.h
(compiled for x86-64 against the project's own declarations): the `Classes` members and the
names they look up, and for each `Messages` member its selector, its receivers ("-NSMenu",
"+NSStatusBar", ...) and its prototype with every type spelled out (typedefs resolved).

The methods the program adds to its own class (the menu's controller) are checked the same
way where GNUstep's AppKit headers declare them in a protocol the class adopts: each has the
one-object form the backend gives it, v@:@.

GNUstep is asked through scripts/objc-probe.m, which runs gcc's Objective-C runtime with
gnustep-base and gnustep-gui loaded. A method GNUstep lacks must be on the list given by
--lacks (scripts/objc-methods-gnustep-lacks.tsv), with the address of Apple's documentation
page that declares it and the Objective-C declaration that page gives; the prototype is then
compared with that declaration instead. An entry for a method GNUstep has, or that the bridge
does not send, is an error too, so that the list stays true.

Types are compared in one normalised form, where what is the same ABI spelled differently is
the same: Apple's x86-64 BOOL (signed char, "c") and GNUstep's (unsigned char, "C") are both
BOOL; _NSRect, _NSPoint and _NSSize are CGRect, CGPoint and CGSize; a block is a block
whether the encoding says "@?", or "^{?=^vii^?}" (the structure GNUstep declares for a block
when compiled by gcc, which has no blocks); NSInteger, NSUInteger and CGFloat are 64-bit
long, unsigned long and double; type qualifiers (const, in, out, oneway...) and the frame
offsets of an encoding are dropped. Widths are kept: int is not long, float is not double.
"""

import argparse
import json
import os
import re
import subprocess
import sys

# The structures both runtimes pass by value, under one name each.
STRUCT_NAMES = {"_NSRect": "CGRect", "NSRect": "CGRect", "CGRect": "CGRect",
                "_NSPoint": "CGPoint", "NSPoint": "CGPoint", "CGPoint": "CGPoint",
                "_NSSize": "CGSize", "NSSize": "CGSize", "CGSize": "CGSize",
                "_NSRange": "NSRange", "NSRange": "NSRange"}

# C's types on macOS's 64-bit ABI (LP64). Every 8-bit integer is BOOL: Apple's x86-64 BOOL
# is signed char and GNUstep's unsigned char, and the bridge passes no other 8-bit value.
C_TYPES = {"void": "void", "bool": "bool", "_Bool": "bool",
           "char": "BOOL", "signed char": "BOOL", "unsigned char": "BOOL",
           "short": "int16", "unsigned short": "uint16", "int": "int32", "unsigned int": "uint32",
           "long": "int64", "unsigned long": "uint64", "long long": "int64", "unsigned long long": "uint64",
           "float": "float", "double": "double"}

POINT = "CGPoint{double,double}"
SIZE = "CGSize{double,double}"
RECT = f"CGRect{{{POINT},{SIZE}}}"
RANGE = "NSRange{uint64,uint64}"

# The types of Apple's declarations, as Apple's documentation defines them for 64-bit macOS:
#   BOOL            https://developer.apple.com/documentation/objectivec/bool
#   NSInteger       https://developer.apple.com/documentation/objectivec/nsinteger
#   NSUInteger      https://developer.apple.com/documentation/objectivec/nsuinteger
#   CGFloat         https://developer.apple.com/documentation/corefoundation/cgfloat
#   NSTimeInterval  https://developer.apple.com/documentation/foundation/timeinterval
#   NSFontWeight    https://developer.apple.com/documentation/appkit/nsfont/weight (a CGFloat)
#   SMAppServiceStatus  https://developer.apple.com/documentation/servicemanagement/smappservice/status-swift.enum
#                   (an NSInteger)
#   NSRect, NSPoint, NSSize are CGRect, CGPoint, CGSize; NSRange is two NSUIntegers.
# Object pointers (NSString *, ...), id and instancetype are objects. A name not here fails,
# so that a new one is added knowingly.
APPLE_TYPES = dict(C_TYPES, **{
    "BOOL": "BOOL", "NSInteger": "int64", "NSUInteger": "uint64", "CGFloat": "double",
    "NSTimeInterval": "double", "NSFontWeight": "double", "SMAppServiceStatus": "int64", "pid_t": "int32",
    "id": "id", "instancetype": "id", "Class": "Class", "SEL": "SEL",
    "NSRect": RECT, "CGRect": RECT, "NSPoint": POINT, "CGPoint": POINT, "NSSize": SIZE, "CGSize": SIZE,
    "NSRange": RANGE})


class Failure(Exception):
    pass


def struct(name, fields):
    return f"{STRUCT_NAMES.get(name, name)}{{{','.join(fields)}}}"


# A block type, as clang prints it ("void (^)(id)") or as Apple declares it ("void (^block)(id)").
BLOCK = re.compile(r"\(\^\s*\w*\)\s*\(")


def without(words, text):
    """`text` without the `words` (a regular expression's alternatives), its spaces collapsed."""
    text = re.sub(rf"\b({words})\b", " ", text)
    return re.sub(r"\s+", " ", text).strip()


def split_top(text, separator=","):
    """`text` split at each separator outside parentheses and angle brackets."""
    parts, depth, start = [], 0, 0
    for index, c in enumerate(text):
        if c in "(<":
            depth += 1
        elif c in ")>":
            depth -= 1
        elif c == separator and depth == 0:
            parts.append(text[start:index])
            start = index + 1
    parts.append(text[start:])
    return [part.strip() for part in parts if part.strip()]


def function_parts(text):
    """A function type "R (A, B)" as (R, "A, B"): the last parenthesised group is the
    parameters."""
    text = text.strip()
    if not text.endswith(")"):
        raise Failure(f"not a function type: {text}")
    depth = 0
    for index in range(len(text) - 1, -1, -1):
        depth += {")": 1, "(": -1}.get(text[index], 0)
        if depth == 0:
            return text[:index].strip(), text[index + 1:-1]
    raise Failure(f"unbalanced parentheses: {text}")


# -- The bridge: clang's view of objc_bridge.h --------------------------------------------------

def bridge_type(text, records):
    """A canonical C++ type as clang prints it, normalised."""
    text = without("const|volatile|struct", text)
    if BLOCK.search(text):
        return "block"
    if text.endswith("*"):
        pointee = text[:-1].strip()
        objc = {"objc_object": "id", "objc_class": "Class", "objc_selector": "SEL"}
        if pointee in objc:
            return objc[pointee]
        inner = bridge_type(pointee, records)
        return "char *" if inner == "BOOL" else f"pointer to {inner}"
    if text in C_TYPES:
        return C_TYPES[text]
    if text in records:
        return struct(text, [bridge_type(field, records) for field in records[text]])
    raise Failure(f"the bridge's type {text} is not one this check knows")


def bridge_prototype(text, records):
    """(result, [arguments]) of a `MessageTo<Receiver, R (A...)>` type (a Message or a
    ClassMessage)."""
    match = re.fullmatch(r"(?:[\w:]*::)?MessageTo<(?:struct )?objc_(?:object|class) \*, (.*)>", text.strip())
    if not match:
        raise Failure(f"not a Message type: {text}")
    result, arguments = function_parts(match.group(1))
    return bridge_type(result, records), [bridge_type(a, records) for a in split_top(arguments)]


def read_bridge(clang, src):
    """The Classes members ({member: class name}) and the Messages members (dicts) of the
    bridge, from clang's AST."""
    command = [clang, "-x", "c++", "-std=c++23", "-fblocks", "--target=x86_64-linux-gnu", "-fsyntax-only",
               "-Xclang", "-ast-dump=json", "-I", src, "-"]
    result = subprocess.run(command, input='#include "platform/apple/objc_bridge.h"\n', capture_output=True, text=True)
    if result.returncode != 0:
        raise Failure(f"clang could not parse objc_bridge.h:\n{result.stderr}")
    ast = json.loads(result.stdout)

    records, tables = {}, {}

    def type_of(node):
        return node["type"].get("desugaredQualType", node["type"]["qualType"])

    def walk(node, scope):
        if not isinstance(node, dict):
            return
        kind = node.get("kind")
        if kind in ("RecordDecl", "CXXRecordDecl") and node.get("completeDefinition") and node.get("name"):
            fields = [child for child in node.get("inner", []) if child.get("kind") == "FieldDecl"]
            records.setdefault(node["name"], [type_of(field) for field in fields])
            if scope == ["gorvath_kelvo", "platform", "apple"] and node["name"] in ("Classes", "Messages"):
                tables[node["name"]] = fields
        inner_scope = scope + [node["name"]] if kind == "NamespaceDecl" and node.get("name") else scope
        for child in node.get("inner", []):
            walk(child, inner_scope)

    walk(ast, [])
    if set(tables) != {"Classes", "Messages"}:
        raise Failure("objc_bridge.h defines no Classes or no Messages in gorvath_kelvo::platform::apple")

    def strings(node):
        found = []
        if isinstance(node, dict):
            if node.get("kind") == "StringLiteral":
                found.append(json.loads(node["value"]))
            for child in node.get("inner", []):
                found += strings(child)
        return found

    classes = {}
    for field in tables["Classes"]:
        names = strings(field)
        if len(names) != 1:
            raise Failure(f"Classes::{field['name']} does not look up one class by name")
        classes[field["name"]] = names[0]
    messages = []
    for field in tables["Messages"]:
        texts = strings(field)
        if len(texts) != 2:
            raise Failure(f"Messages::{field['name']} is not initialised with a selector and its receivers")
        selector, receivers = texts
        result, arguments = bridge_prototype(type_of(field), records)
        messages.append({"member": field["name"], "selector": selector, "written": field["type"]["qualType"],
                         "receivers": [(token[0], token[1:]) for token in receivers.split()],
                         "result": result, "arguments": arguments})
    return classes, messages


# -- GNUstep: method type encodings ----------------------------------------------------------

ENCODED = {"c": "BOOL", "C": "BOOL", "s": "int16", "S": "uint16", "i": "int32", "I": "uint32",
           "l": "int32", "L": "uint32", "q": "int64", "Q": "uint64", "f": "float", "d": "double",
           "B": "bool", "v": "void", "*": "char *", "#": "Class", ":": "SEL", "?": "?"}
QUALIFIERS = "rnNoORVA"
# The structure gnustep-base declares for a block argument when built by gcc: isa, flags,
# reserved, invoke.
GCC_BLOCK = "?{pointer to void,int32,int32,pointer to ?}"


def encoded_type(text, index):
    """The type at text[index] and the index after it."""
    while index < len(text) and text[index] in QUALIFIERS:
        index += 1
    if index >= len(text):
        raise Failure(f"encoding {text} ends inside a type")
    c = text[index]
    if c == "@":
        if text.startswith("@?", index):
            return "block", index + 2
        if text.startswith('@"', index):
            return "id", text.index('"', index + 2) + 1
        return "id", index + 1
    if c == "^":
        pointee, index = encoded_type(text, index + 1)
        if pointee == GCC_BLOCK:
            return "block", index
        return ("char *" if pointee == "BOOL" else f"pointer to {pointee}"), index
    if c == "{":
        end = index + 1
        while text[end] not in "=}":
            end += 1
        name, fields, index = text[index + 1:end], [], end
        if text[index] == "=":
            index += 1
            while text[index] != "}":
                field, index = encoded_type(text, index)
                fields.append(field)
        return struct(name, fields), index + 1
    if c in ENCODED:
        return ENCODED[c], index + 1
    raise Failure(f"encoding {text} has a type this check does not read ({c!r})")


def method_encoding(text):
    """(result, [arguments]) of a method's type encoding, without the receiver and selector."""
    types, index = [], 0
    while index < len(text):
        found, index = encoded_type(text, index)
        types.append(found)
        while index < len(text) and (text[index].isdigit() or text[index] in "+-"):
            index += 1
    if len(types) < 3 or types[1] != "id" or types[2] != "SEL":
        raise Failure(f"encoding {text} is not a method's (result, receiver, selector, arguments)")
    return types[0], types[3:]


def ask_gnustep(probe, questions):
    result = subprocess.run([probe], input="".join(q + "\n" for q in questions), capture_output=True, text=True)
    if result.returncode != 0:
        raise Failure(f"{probe} failed:\n{result.stderr}")
    answers = {}
    for line in result.stdout.splitlines():
        fields = line.split("\t")
        if fields[0] == "class":
            answers[("class", fields[1])] = fields[2]
        elif fields[0] == "protocol":
            answers[("protocol", fields[1], fields[2])] = fields[3]
        else:
            answers[(fields[1], fields[2], fields[3])] = fields[4]
    return answers


# -- The methods the program adds to its own class ---------------------------------------------

def controller_methods(src):
    """The protocols the menu's controller class adopts (src/menu/dock_menu.cpp) and the
    selectors of one argument the menu names (the constants of src/menu's headers), which
    the backend adds with its one-object trampoline, `void (id, SEL, id)`, whose encoding
    (made from that C type) is "v@:@"."""
    with open(os.path.join(src, "menu", "dock_menu.cpp")) as file:
        adopted = re.search(r"for \(std::string_view protocol : \{([^}]*)\}\)", file.read())
    if not adopted:
        raise Failure("src/menu/dock_menu.cpp names no list of protocols for its class")
    selectors = set()
    for header in sorted(os.listdir(os.path.join(src, "menu"))):
        if header.endswith(".h"):
            with open(os.path.join(src, "menu", header)) as file:
                selectors |= set(re.findall(r'inline constexpr std::string_view k\w+ = "([A-Za-z]\w*:)";', file.read()))
    with open(os.path.join(src, "platform", "apple", "runtime.cpp")) as file:
        if not re.search(r"void call_one_object\(id \w+, SEL \w+, id \w+\)", file.read()):
            raise Failure("the one-object trampoline of src/platform/apple/runtime.cpp is no longer void (id, SEL, id)")
    return re.findall(r'"(\w+)"', adopted.group(1)), sorted(selectors)


# -- Apple's declarations ----------------------------------------------------------------------

def apple_type(text):
    text = re.sub(r"<[^<>]*>", " ", text)
    text = without(r"nullable|nonnull|_Nullable|_Nonnull|_Null_unspecified|__kindof|const|oneway|in|out|inout|"
                   r"bycopy|byref|__strong|__weak|__unsafe_unretained|__autoreleasing", text)
    if BLOCK.search(text):
        return "block"
    if text.endswith("*"):
        pointee = text[:-1].strip()
        if pointee == "char":
            return "char *"
        if pointee.endswith("*"):  # an out-parameter, such as NSError **
            return f"pointer to {apple_type(pointee)}"
        if pointee in APPLE_TYPES:
            return f"pointer to {APPLE_TYPES[pointee]}"
        if re.fullmatch(r"[A-Z]\w*", pointee):
            return "id"
    if text in APPLE_TYPES:
        return APPLE_TYPES[text]
    raise Failure(f"Apple's type {text!r} is not one this check knows (add it to APPLE_TYPES with its page)")


def apple_declaration(text, selector):
    """(kind, result, [arguments]) of `selector` as the Objective-C declaration declares it: a
    method, or a property's getter or setter."""
    text = text.strip().rstrip(";").strip()
    property_ = re.fullmatch(r"@property\s*(?:\(([^)]*)\))?\s*(.*?)\s*\b(\w+)", text)
    if property_:
        attributes = [a.strip() for a in (property_.group(1) or "").split(",") if a.strip()]
        named = dict(a.split("=", 1) for a in attributes if "=" in a)
        kind = "+" if "class" in attributes else "-"
        value, name = apple_type(property_.group(2)), property_.group(3)
        getter = named.get("getter", name)
        setter = None if "readonly" in attributes else named.get("setter", f"set{name[0].upper()}{name[1:]}:")
        if selector == getter:
            return kind, value, []
        if selector == setter:
            return kind, "void", [value]
        raise Failure(f"the property declares {getter}{' and ' + setter if setter else ''}, not {selector}")
    if not text.startswith(("+", "-")):
        raise Failure(f"not an Objective-C method or property declaration: {text}")
    kind, rest = text[0], text[1:].strip()

    def parenthesised(rest):
        if not rest.startswith("("):
            raise Failure(f"expected a type in parentheses at: {rest}")
        depth = 0
        for index, c in enumerate(rest):
            depth += {"(": 1, ")": -1}.get(c, 0)
            if depth == 0:
                return rest[1:index], rest[index + 1:].strip()
        raise Failure(f"unbalanced parentheses in: {text}")

    result, rest = parenthesised(rest)
    parts, arguments = [], []
    while rest:
        match = re.match(r"(\w+)\s*(:?)\s*", rest)
        if not match:
            raise Failure(f"cannot read the selector of: {text}")
        rest = rest[match.end():]
        if not match.group(2):
            if parts:
                raise Failure(f"cannot read the selector of: {text}")
            parts.append(match.group(1))
            break
        parts.append(match.group(1) + ":")
        argument, rest = parenthesised(rest)
        arguments.append(apple_type(argument))
        rest = re.sub(r"^\w+\s*", "", rest)
    declared = "".join(parts)
    if declared != selector:
        raise Failure(f"the declaration is of {declared}, not {selector}")
    return kind, apple_type(result), arguments


def read_lacks(path):
    """{(kind, class, selector): (address, declaration, line)} from the list of methods GNUstep
    lacks: one a line, tab-separated: -[Class selector] or +[Class selector], the address of
    Apple's page, the declaration that page gives. A class GNUstep lacks altogether (one of a
    framework GNUstep does not implement) is listed as "class Name", its page and its
    @interface line, under the key ("class", Name, "")."""
    entries = {}
    with open(path) as listing:
        for number, line in enumerate(listing, 1):
            if not line.strip() or line.startswith("#"):
                continue
            fields = line.rstrip("\n").split("\t")
            lacked_class = re.fullmatch(r"class (\w+)", fields[0])
            if lacked_class:
                if len(fields) != 3 or not fields[1].startswith("https://developer.apple.com/documentation/"):
                    raise Failure(f"{path}:{number}: not  class Name <tab> Apple's page <tab> @interface line")
                key = ("class", lacked_class.group(1), "")
                if key in entries:
                    raise Failure(f"{path}:{number}: {fields[0]} is listed twice")
                entries[key] = (fields[1], fields[2], number)
                continue
            method = re.fullmatch(r"([+-])\[(\w+) ([\w:]+)\]", fields[0])
            if len(fields) != 3 or not method or not fields[1].startswith("https://developer.apple.com/documentation/"):
                raise Failure(f"{path}:{number}: not  ±[Class selector] <tab> Apple's page <tab> declaration")
            key = method.groups()
            if key in entries:
                raise Failure(f"{path}:{number}: {fields[0]} is listed twice")
            entries[key] = (fields[1], fields[2], number)
    return entries


# -- The check ---------------------------------------------------------------------------------

def name(kind, cls, selector):
    return f"{kind}[{cls} {selector}]"


def differences(bridge, other, where):
    """How the bridge's (result, arguments) differs from another's, one text each."""
    found = []
    if bridge[0] != other[0]:
        found.append(f"the result is {bridge[0]} in the bridge, {other[0]} in {where}")
    if len(bridge[1]) != len(other[1]):
        found.append(f"{len(bridge[1])} argument(s) in the bridge, {len(other[1])} in {where}")
    else:
        for number, (ours, theirs) in enumerate(zip(bridge[1], other[1]), 1):
            if ours != theirs:
                found.append(f"argument {number} is {ours} in the bridge, {theirs} in {where}")
    return found


def check(args):
    classes, messages = read_bridge(args.clang, args.src)
    lacks = read_lacks(args.lacks)
    lacks_name = os.path.relpath(args.lacks)
    errors = []

    for member, cls in classes.items():
        if member != cls:
            errors.append(f"Classes::{member} looks up the class {cls}: a member is named after its class")
    for message in messages:
        selector, member = message["selector"], message["member"]
        expected = selector.replace(":", "_")
        if member not in (expected, expected + "_"):
            errors.append(f"Messages::{member} sends \"{selector}\": a member is named after its selector ({expected})")

    names = set(classes.values()) | {cls for m in messages for _, cls in m["receivers"]}
    questions = [f"class {cls}" for cls in sorted(names)]
    for message in messages:
        for kind, cls in message["receivers"]:
            for asked in ("+", "-"):  # the other kind too, to say so when the +/- is wrong
                questions.append(f"method {asked} {cls} {message['selector']}")
    protocols, selectors = controller_methods(args.src)
    questions += [f"protocol {protocol} {selector}" for protocol in protocols for selector in selectors]
    answers = ask_gnustep(args.probe, questions)

    # A method the program adds that an adopted protocol declares must have its types there.
    declared = []
    for protocol in protocols:
        for selector in selectors:
            encoding = answers[("protocol", protocol, selector)]
            if encoding == "no-protocol":
                errors.append(f"protocol {protocol}, adopted by the menu's controller: scripts/objc-probe.m does not "
                              "know it, so its methods go unchecked: add it to known_protocols")
                break
            if encoding == "absent":
                continue
            declared.append(f"{selector} ({protocol})")
            for text in differences(("void", ["id"]), method_encoding(encoding), f"GNUstep's {protocol} ({encoding})"):
                errors.append(f"-{selector}, added to the menu's controller as v@:@: {text}")

    lacked_classes = {cls for kind, cls, _ in lacks if kind == "class"}
    for cls in sorted(lacked_classes):
        if answers.get(("class", cls)) == "present":
            errors.append(f"class {cls}: {lacks_name}:{lacks[('class', cls, '')][2]} lists it as lacking, but "
                          "GNUstep has it: remove the entry")
        elif cls not in names:
            errors.append(f"class {cls}: {lacks_name}:{lacks[('class', cls, '')][2]} lists it, but the bridge "
                          "does not use it: remove the entry")
    for member, cls in classes.items():
        if answers[("class", cls)] != "present" and cls not in lacked_classes:
            errors.append(f"class {cls} (Classes::{member}): GNUstep has no class of that name")

    used, from_gnustep, from_apple = set(), 0, 0
    for message in messages:
        selector, bridge = message["selector"], (message["result"], message["arguments"])
        label = f"(Messages::{message['member']}, {message['written']})"
        for kind, cls in message["receivers"]:
            key, method = (kind, cls, selector), name(kind, cls, selector)
            used.add(key)
            if answers[("class", cls)] != "present" and cls not in lacked_classes:
                errors.append(f"{method} {label}: GNUstep has no class {cls}")
                continue
            encoding = answers[key]
            if encoding not in ("absent", "no-class"):
                if key in lacks:
                    errors.append(f"{method}: {lacks_name}:{lacks[key][2]} lists it as lacking, but GNUstep has it "
                                  f"({encoding}): remove the entry")
                for text in differences(bridge, method_encoding(encoding), f"GNUstep ({encoding})"):
                    errors.append(f"{method} {label}: {text}")
                from_gnustep += 1
            elif key in lacks:
                address, declaration, line = lacks[key]
                try:
                    declared_kind, result, arguments = apple_declaration(declaration, selector)
                except Failure as failure:
                    errors.append(f"{method}: {lacks_name}:{line}: {failure}")
                    continue
                if declared_kind != kind:
                    errors.append(f"{method} {label}: Apple's declaration ({address}) makes it a "
                                  f"{'class' if declared_kind == '+' else 'instance'} method")
                for text in differences(bridge, (result, arguments), f"Apple's declaration ({declaration})"):
                    errors.append(f"{method} {label}: {text}")
                from_apple += 1
            else:
                other = "-" if kind == "+" else "+"
                hint = ""
                if answers[(other, cls, selector)] not in ("absent", "no-class"):
                    hint = f"; GNUstep's {cls} has it as {'a class' if other == '+' else 'an instance'} method"
                errors.append(f"{method} {label}: GNUstep's {cls} does not answer it and {lacks_name} "
                              f"does not list it{hint}")
    for key in sorted(set(lacks) - used - {("class", cls, "") for cls in lacked_classes}):
        errors.append(f"{name(*key)}: {lacks_name}:{lacks[key][2]} lists it, but the bridge does not send it "
                      f"to {key[1]}: remove the entry")

    if errors:
        for error in errors:
            print(f"   FAILED {error}")
        return False
    print(f"   ok  {len(names - lacked_classes)} classes exist in GNUstep ({len(lacked_classes)} of frameworks it does "
          f"not implement are listed in {lacks_name}); of {len(used)} methods (class and selector), "
          f"{from_gnustep} match GNUstep's types and {from_apple} that GNUstep lacks match Apple's declarations "
          f"({lacks_name})")
    print(f"   ok  the methods the program adds to its class that GNUstep's protocols declare have their types: "
          f"{', '.join(declared) or 'none'}")
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--clang", required=True)
    parser.add_argument("--src", required=True, help="the include root (src/)")
    parser.add_argument("--probe", required=True, help="the compiled scripts/objc-probe.m")
    parser.add_argument("--lacks", required=True, help="the list of methods GNUstep lacks")
    args = parser.parse_args()
    try:
        sys.exit(0 if check(args) else 1)
    except Failure as failure:
        print(f"   FAILED {failure}")
        sys.exit(1)


if __name__ == "__main__":
    main()
