#!/usr/bin/env python3
"""Fails when something keeps a bare pointer into a scene.

A scene's clear frees everything its pools and its script context made (CONTRIBUTING.md,
"Pointers into a scene"). Whatever keeps one of those objects past its statement holds it by a
handle that reads null after the clear: an EWeak, an ESceneLink (ESceneElementLink,
HoRenderableLink, ...) or any alias of them. This check lists every data member, namespace or
function static, class base and stored lambda capture under source/ whose type holds a raw
pointer or reference to a scene-owned type (SCENE_OWNED below, with their subclasses and
aliases; containers of them too) and fails on each one that is neither a handle nor listed in
tools/scene_pointers_allow.txt ("Class::member  why it is safe", one a line).

tools/scene_pointers_known.txt lists the known bare holders still to convert, in the same
form: they print as warnings, and fail only with --strict.

Holders are named Class::member, Class::function[capture] for a lambda capture and
Namespace::name (the file's name for the global namespace) for a namespace-scope static; a
class or function in a namespace carries it (NSMatch3::EFigure::board), and an anonymous
namespace is named after its file in parentheses ((HoHintPublish.cpp)::HintChoice::item). The
C++ is read heuristically: comments and strings are blanked, braces classify scopes, one
declaration a statement. Captures are those of a stored lambda (neither called at once, nor a
local helper (auto f = [...]), nor handed to a call that runs it at once (IMMEDIATE)): named ones
by value or by reference, the names a [=] or [&] body uses, and this (named, or reached through
a member) in a scene-owned class: a stored callback outlives its frame. A handle made from a
raw pointer with the stamp that never ends is as bare as the pointer: an explicit kForever, or
a handle whose stamp function gives every object that stamp, made or assigned from a raw
pointer; it is named Class::function{forever}.

Usage: check_scene_pointers.py [--strict] [--source DIR] [--allow FILE] [--known FILE]
Exit status 1 when an offender (or with --strict a known one, or a stale list entry) remains.
"""
import argparse
import os
import re
import sys

# What a scene's clear frees, and so what nothing outside the scene may point at barely.
# Subclasses count too (found from the class heads under source/).
SCENE_OWNED = {
    # HoScenePools, freed and remade by HoScene::clear
    "ESceneElement": "pools.elements",
    "HoRenderable": "pools.images, animatedImages, drawableImages, customImages",
    "ESceneGroup": "pools.groups",
    "ESceneMembers": "a group's member list (pools.groups)",
    "ESceneElementProperty": "pools.tracks",
    "ESceneElementHotspot": "pools.hotspots",
    "HoSceneElementHoInfo": "pools.hoInfos",
    "EValue": "pools.values and the script context's cells",
    "ENamedValue": "the properties of an element, function, task or script object (they go with it)",
    # HoScriptContext: HoScene::clear deletes the scene's context and makes a new one
    "HoScriptContext": "HoScene::context_",
    "HoScriptObject": "context objectPool_",
    "HoScriptCommand": "context commandPool_",
    "HoScriptParameter": "context parameterPool_",
    "HoScriptBlock": "context blockPool_",
    "HoScriptLocals": "context localsPool_",
    "HoScriptVariable": "context variablePool_",
    "HoScriptFunction": "context functionPool_",
    "HoScriptTask": "context taskPool_",
    "HoScriptSignal": "context signalPool_",
    "EValueIndexing": "context indexingPool_",
    "EValueProperty": "context propertyPool_",
    "EValueSceneObject": "context sceneObjectPool_",
    "EValueArray": "context arrayPool_",
    "HoScriptClosure": "context delayed_/waiting_ lists, element closures (dropElementClosures)",
    "HoScriptReferenceLink": "HoScene::referenceLinks_ (deleted by the clear)",
    # What an element owns goes with the element
    "HoEffect": "an element's effects (HoScene::destroyEffects)",
    "SpineAnimation": "ESceneElement::spine",
    "HoElementMotion": "ESceneElement::motion",
    "ETextInput": "ESceneElement::textInput",
    "HoParticleSystemInstance": "the element's particle instance",
    # Scene kinds free their own records in their clear
    "HoInventoryItem": "HoSceneIho::deleteItems (an iho scene's items)",
    "HoSceneHOItem": "HoSceneHo::deleteItems",
    "HoFigure": "figures built from a scene's elements (untangle strings, item frames)",
    # Not freed by the clear, but listed so that every scene pointer is seen: a scene object
    # outlives its clear; what is kept beside it is often a holder of its objects.
    "HoScene": "the content set (outlives its clear)",
    "ETaskInfo": "HoScene::taskRegistry (goes with the scene, and names other scenes' items)",
}
# The pools' arrays of plain values: too common a type to count by type, so their holders are
# the fields the arrays are stored in (found where the pools allocate them), and the fields
# copied from those.
ARRAY_POOLS = {"int32_t", "float", "EVector2"}
# The classes whose pools a clear frees: each pool's type must be in one of the tables above.
POOL_OWNERS = {"HoScenePools", "HoScriptContext", "EPropertiesArray"}

# Handle templates: a pointer inside one of these (or an alias of one) is weak.
HANDLE_TEMPLATES = {"EWeak", "ESceneLink"}
# Calls that run a lambda before they return: its captures live within the statement.
IMMEDIATE = {
    "sort", "stable_sort", "find_if", "find_if_not", "any_of", "all_of", "none_of", "count_if",
    "remove_if", "erase_if", "for_each", "transform", "min_element", "max_element", "partition",
    "stable_partition", "accumulate", "lower_bound", "upper_bound", "visit", "sortBy", "forEach",
    "removeIf", "findIf", "partial_sort", "nth_element", "equal_range", "unique", "replace_if",
    # the engine's own: each runs its callback before it returns and keeps nothing of it
    "attachOne", "attachEach", "forEachChild", "forEachPart", "collectDue", "drawEditText", "show",
}

IDENT = r"[A-Za-z_]\w*"
STATEMENT_WORDS = {"return", "case", "else", "delete", "throw", "new", "sizeof", "goto", "co_return", "do"}
KEYWORDS = {"const", "volatile", "mutable", "static", "inline", "constexpr", "thread_local",
            "unsigned", "signed", "struct", "class", "typename", "extern", "virtual", "explicit"}


BLANKED = re.compile(r'''R"([^(\s"]*)\(.*?\)\1"|//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*'|^[ \t]*\#(?:[^\n]*\\\n)*[^\n]*''', re.S | re.M)


def blank(text):
    """Comments, strings and preprocessor lines become spaces; line numbers stay."""
    def spaces(m):
        kept = m.group(0)
        inner = re.sub(r"[^\n]", " ", kept)
        return kept[0] + inner[1:-1] + kept[-1] if kept[0] in "R\"'" and len(kept) > 1 else inner
    return BLANKED.sub(spaces, text)


BRACES = {("{", "}"): re.compile(r"[{}]"), ("[", "]"): re.compile(r"[\[\]]"), ("(", ")"): re.compile(r"[()]")}


def matching(text, i, open_c="{", close_c="}"):
    depth = 0
    for m in BRACES[(open_c, close_c)].finditer(text, i):
        depth += 1 if m.group(0) == open_c else -1
        if depth == 0:
            return m.start()
    return len(text) - 1


def strip_groups(text, open_c="{", close_c="}"):
    out, depth = [], 0
    for c in text:
        if c == open_c:
            depth += 1
        elif c == close_c:
            depth -= 1
        elif depth == 0:
            out.append(c)
    return "".join(out)


def top_level(text, chars):
    """Positions of chars in text outside (), <>, [] and {}."""
    depth = 0
    found = []
    for i, c in enumerate(text):
        if c in "(<[{":
            depth += 1
        elif c in ")>]}":
            depth = max(0, depth - 1)
        elif depth == 0 and c in chars:
            found.append(i)
    return found


def initializer_split(decl):
    """The declarator part of a member: before a top-level '=' (not ==, <=, operator=) or '{'."""
    depth = 0
    for i, c in enumerate(decl):
        if c in "(<[":
            depth += 1
        elif c in ")>]":
            depth = max(0, depth - 1)
        elif depth == 0 and c == "{":
            return decl[:i]
        elif depth == 0 and c == "=" and decl[i + 1:i + 2] != "=" and decl[i - 1:i] not in ("=", "!", "<", ">"):
            if re.search(r"\boperator\s*\W*$", decl[:i]):
                continue
            return decl[:i]
    return decl


FUNC_HEAD = re.compile(r"\)\s*(?:const|override|final|noexcept(?:\s*\([^)]*\))?|mutable|volatile|&&?|\s)*(?:->\s*[^{;]+)?$")
CTOR_HEAD = re.compile(r"\)\s*(?:noexcept\s*)?:\s*[\w:]")


class Holder:
    def __init__(self, path, line, key, type_text, scene_type, kind):
        self.path, self.line, self.key = path, line, key
        self.type_text, self.scene_type, self.kind = type_text, scene_type, kind


class Unit:
    """One file: its classes' members, namespace statics and function bodies."""

    def __init__(self, path, text):
        self.path = path
        self.text = blank(text)
        self.line_starts = [0] + [m.end() for m in re.finditer("\n", self.text)]
        self.members = []    # (offset, class, statement, is_static_scope)
        self.statics = []    # (offset, namespace, statement)
        self.bases = []      # (offset, class, base clause)
        self.bodies = []     # (open, close, namespace, class or qualifier, function, head)
        self.aliases = []    # (name, right-hand side)
        self.classes = set() # full names of the classes this file defines
        self.parse()

    def line_of(self, offset):
        lo, hi = 0, len(self.line_starts) - 1
        while lo < hi:
            mid = (lo + hi + 1) // 2
            if self.line_starts[mid] <= offset:
                lo = mid
            else:
                hi = mid - 1
        return lo + 1

    def parse(self):
        text = self.text
        stack = [("ns", "")]
        start = 0
        i = 0
        special = re.compile(r"[;{}]")
        while True:
            found = special.search(text, i)
            if not found:
                break
            i = found.start()
            c = text[i]
            kind, name = stack[-1]
            if c == ";":
                self.statement(start, text[start:i], stack)
                start = i + 1
            elif c == "}":
                if len(stack) > 1:
                    stack.pop()
                start = i + 1
            elif c == "{":
                head = text[start:i]
                flat = strip_groups(head).strip()
                flat = re.sub(r"\[\[.*?\]\]", " ", flat)
                flat = re.sub(r"^(?:(?:public|private|protected)\s*:\s*)+", "", flat)
                end = matching(text, i)
                if re.match(r"(?:inline\s+)?namespace\b", flat) or re.match(r'extern\s*"\s*"', flat):
                    m = re.match(r"(?:inline\s+)?namespace\s+([\w:]+)", flat)
                    if re.match(r"extern", flat):
                        inner = name
                    else:  # an anonymous namespace is its file's own: named after the file
                        inner = qualify(name, m.group(1) if m else "(" + os.path.basename(self.path) + ")")
                    stack.append(("ns", inner))
                    start = i + 1
                elif re.search(r"\benum\b", flat):
                    i = end
                    start = end + 1
                elif self.class_head(flat) is not None and not top_level(initializer_split(flat) + " ", "("):
                    cls, bases = self.class_head(flat)
                    cls = qualify(name, cls)
                    if bases:
                        self.bases.append((start + len(head) - len(head.lstrip()), cls, bases))
                    self.classes.add(cls)
                    stack.append(("class", cls))
                    start = i + 1
                elif self.is_function(flat):
                    fm = re.search(r"((?:" + IDENT + r"::)*)(~?" + IDENT + r"|operator\s*\S+)\s*\(", flat)
                    function = fm.group(2) if fm else "?"
                    space = "" if kind == "class" else name
                    owner = name if kind == "class" else (fm.group(1).rstrip(":") if fm else "")
                    self.bodies.append((i, end, space, owner, function, head))
                    i = end
                    start = end + 1
                else:  # a brace initialiser: part of the statement
                    i = end
            i += 1

    @staticmethod
    def class_head(flat):
        flat = re.sub(r"^template\s*<.*?>\s*(?=class|struct|union)", "", flat, flags=re.S)
        m = re.match(r"(?:\w+\s+)*?(?:class|struct|union)\b\s*(?:alignas\s*\([^)]*\)\s*)?(" + IDENT + r")?\s*(?:final\s*)?(?::(.*))?$", flat, re.S)
        if not m:
            return None
        return m.group(1) or "(anonymous)", (m.group(2) or "").strip()

    @staticmethod
    def is_function(flat):
        if not flat or top_level(initializer_split(flat) + "", "=") or initializer_split(flat) != flat:
            # "x = [](...) {" is an initialiser, not a function
            if not re.search(r"\boperator\s*\W*=", flat):
                return False
        return bool(FUNC_HEAD.search(flat) or CTOR_HEAD.search(flat))

    def statement(self, offset, stmt, stack):
        kind, name = stack[-1]
        body = re.sub(r"^\s*(?:(?:public|private|protected)\s*:\s*)+", "", stmt)
        offset += len(stmt) - len(body)
        lead = len(body) - len(body.lstrip())
        body = body.strip()
        if not body:
            return
        m = re.match(r"using\s+(" + IDENT + r")\s*=\s*(.*)$", body, re.S)
        if m:
            self.aliases.append((m.group(1), m.group(2)))
            return
        m = re.match(r"typedef\s+(.*?)(" + IDENT + r")\s*$", body, re.S)
        if m:
            self.aliases.append((m.group(2), m.group(1)))
            return
        if kind == "class":
            self.members.append((offset + lead, name, body))
        elif re.match(r"(?:static|thread_local|inline|constexpr|const)\b", body) or re.match(r"[\w:<>,\s\*&]+\s[\*&\s]*" + IDENT + r"\s*(=|$)", initializer_split(body)):
            self.statics.append((offset + lead, name or os.path.basename(self.path), body))


def qualify(scope, name):
    return scope + "::" + name if scope else name


class Types:
    """Scene-owned type names, handle names and aliases, from every unit."""

    def __init__(self, units):
        self.scene = dict(SCENE_OWNED)
        self.handles = set(HANDLE_TEMPLATES)
        self.handle_of = {}  # handle alias -> (type it holds, its stamp function or None)
        self.holding_aliases = {}  # alias -> (scene type it holds barely, file)
        # A class of the same name as an alias hides it outside the alias's own file.
        self.classes = {cls.split("::")[-1] for unit in units for _, cls, _ in unit.bases}
        self.classes |= {m for unit in units for m in re.findall(r"\b(?:class|struct)\s+(" + IDENT + r")\s*[:{]", unit.text)}
        changed = True
        while changed:  # subclasses and aliases, to a fixed point
            changed = False
            for unit in units:
                for _, cls, bases in unit.bases:
                    cls = cls.split("::")[-1]
                    if cls not in self.scene:
                        for base in re.findall(r"(?:public|protected|private)?\s*(?:virtual\s+)?([\w:]+)", strip_groups(bases, "<", ">")):
                            base = base.split("::")[-1]
                            if base in self.scene and base != "HoScene" or base == "HoScene" and cls != "HoScene":
                                self.scene[cls] = "subclass of " + base
                                changed = True
                                break
                for alias, rhs in unit.aliases:
                    if alias in self.classes:
                        alias = unit.path + ":" + alias
                    rhs = rhs.strip()
                    head = re.match(r"(?:typename\s+)?([\w:]+)", rhs)
                    outer = head.group(1).split("::")[-1] if head else ""
                    if outer in self.handles:
                        if alias not in self.handles:
                            self.handles.add(alias)
                            changed = True
                        if alias not in self.handle_of:
                            args = re.match(r"[\w:]+\s*<\s*([\w:]+)\s*(?:,\s*([\w:]+))?", rhs)
                            held = self.handle_of.get(outer) or ((args.group(1).split("::")[-1], args.group(2)) if args else None)
                            if held:
                                self.handle_of[alias] = held
                                changed = True
                    elif re.fullmatch(r"[\w:]+", rhs) and outer in self.scene:
                        if alias not in self.scene:
                            self.scene[alias] = "alias of " + outer
                            changed = True
                    else:
                        held = self.bare(rhs)
                        if held and alias not in self.holding_aliases:
                            self.holding_aliases[alias] = held
                            changed = True
        self.arrays = {}  # field holding a pool's array -> (element type, pool)
        self.problems = []
        pools = {}
        for unit in units:
            for offset, cls, stmt in unit.members:
                m = re.match(r"(?:const\s+)?EProducer\s*<\s*([\w:]+)\s*>\s*(" + IDENT + r")\s*$", stmt)
                if not m or cls.split("::")[-1] not in POOL_OWNERS:
                    continue
                kind = m.group(1).split("::")[-1]
                if kind in ARRAY_POOLS:
                    pools[m.group(2)] = kind
                elif kind not in self.scene:
                    self.problems.append(f"{unit.path}:{unit.line_of(offset)}: {cls}::{m.group(2)}: a clear frees "
                                         f"{kind}, which is missing from the table of check_scene_pointers.py")
        if pools:
            made = re.compile(r"(" + IDENT + r")\s*=[^;=]*?\b(" + "|".join(pools) + r")\s*\.\s*allocate(?:Array)?\s*\(")
            for unit in units:
                for m in made.finditer(unit.text):
                    self.arrays[m.group(1)] = (pools[m.group(2)], "pools." + m.group(2))
            copied = True
            while copied:  # a field assigned from one of them holds the same memory
                copied = False
                fields = "|".join(self.arrays)
                pattern = re.compile(r"(" + IDENT + r")\s*=\s*[\w.\->\[\]()]*?(?:\.|->)\s*(" + fields + r")\s*[;+]")
                for unit in units:
                    for m in pattern.finditer(unit.text):
                        if m.group(1) not in self.arrays:
                            self.arrays[m.group(1)] = self.arrays[m.group(2)]
                            copied = True
        self.members = {}  # class full name -> {data member's name: its type}
        for unit in units:
            for _, cls, stmt in unit.members:
                for type_text, name, _ in declarators(stmt):
                    self.members.setdefault(cls, {})[name] = clean(type_text)
        # Stamp functions that give every object the lifetime that never ends, and the handles
        # that take them: such a handle made from a raw pointer is no weaker than the pointer.
        never = re.compile(r"\b(" + IDENT + r")\s*\([^()]*\)\s*\{\s*return\s+(?:ELifetimes\s*::\s*)?kForever\s*;\s*\}")
        forever = {m.group(1) for unit in units for m in never.finditer(unit.text)}
        self.forever_handles = {alias for alias, (_, stamp) in self.handle_of.items()
                                if stamp and stamp.split("::")[-1] in forever}
        self.forever_fields = {name for fields in self.members.values() for name, type_text in fields.items()
                               if re.sub(r"^const\s+", "", type_text) in self.forever_handles}
        self.returning = set()  # functions that return a scene pointer
        for unit in units:
            for m in re.finditer(r"\b(" + IDENT + r")\s*(?:const\s*)?\*\s*(?:" + IDENT + r"::)*(" + IDENT + r")\s*\(", unit.text):
                if m.group(1) in self.scene:
                    self.returning.add(m.group(2))

    def pool_array(self, type_text, name):
        """The pool whose array a field of that type and name holds, or None."""
        held = self.arrays.get(name)
        if held and re.search(r"\b" + held[0] + r"\s*(?:const\s*)?\*", type_text):
            return held[1]
        return None

    def bare(self, type_text, path=""):
        """The scene type a type holds by raw pointer or reference, or None."""
        if re.search(r"::\s*\*", type_text):
            return None  # a pointer to member
        tokens = re.findall(r"[\w:]+|&&|[<>*&(),\[\]]", type_text)
        templates = []  # names of the open templates
        parens = 0
        for k, tok in enumerate(tokens):
            if tok == "<":
                templates.append(tokens[k - 1].split("::")[-1] if k else "")
            elif tok == ">":
                if templates:
                    templates.pop()
            elif tok == "(":
                parens += 1
            elif tok == ")":
                parens = max(0, parens - 1)
            elif re.match(r"[\w:]+$", tok):
                name = tok.split("::")[-1]
                if parens or any(t in self.handles for t in templates):
                    continue
                for alias in (name, path + ":" + name):
                    if alias in self.holding_aliases and tokens[k + 1:k + 2] != ["<"]:
                        return self.holding_aliases[alias]
                if name in self.scene:
                    rest = [t for t in tokens[k + 1:k + 4] if t not in ("const", "volatile")]
                    if rest and rest[0] in ("*", "&", "&&"):
                        return name
        return None


def declarators(stmt):
    """(type, name, offset in stmt) of each variable a member or static statement declares."""
    decl = initializer_split(stmt)
    decl = re.sub(r"\[\[.*?\]\]", " ", decl)
    decl = re.sub(r"\balignas\s*\([^)]*\)", " ", decl)
    if re.match(r"\s*(?:friend|template|static_assert|using|typedef|enum|return|goto|case|default)\b", decl):
        return []
    if re.fullmatch(r"\s*(?:class|struct|union)\s+[\w:]+\s*", decl):
        return []
    bit = top_level(decl, ":")
    if bit and not re.search(r"::", decl[bit[0] - 1:bit[0] + 2]):
        decl = decl[:bit[0]]
    if top_level(strip_groups(decl, "<", ">"), "(") or "(" in strip_groups(decl, "<", ">"):
        return []  # a function, a function pointer or a macro
    parts = []
    commas = top_level(decl, ",")
    pieces = [decl[a + 1 if a >= 0 else 0:b] for a, b in zip([-1] + commas, commas + [len(decl)])]
    m = re.match(r"(.*?)(" + IDENT + r")\s*(?:\[[^\]]*\]\s*)*$", pieces[0], re.S)
    if not m or m.group(2) in KEYWORDS or not m.group(1).strip():
        return []
    type_text = m.group(1).strip()
    parts.append((type_text, m.group(2), m.start(2)))
    base = type_text.rstrip("*& ")
    for piece in pieces[1:]:
        p = re.match(r"\s*([*&\s]*)(" + IDENT + r")", piece)
        if p:
            parts.append((base + " " + p.group(1).strip(), p.group(2), 0))
    return parts


def scan_members(unit, types, found):
    for offset, cls, stmt in unit.members:
        for type_text, name, at in declarators(stmt):
            held = types.bare(type_text, unit.path) or types.pool_array(type_text, name)
            if held:
                kind = "static" if re.match(r"(?:inline\s+|constexpr\s+)*static\b", type_text) else "member"
                found.append(Holder(unit.path, unit.line_of(offset + at), f"{cls}::{name}", clean(type_text), held, kind))
    for offset, cls, bases in unit.bases:
        held = types.bare(bases, unit.path)
        if held:
            found.append(Holder(unit.path, unit.line_of(offset), f"{cls}::(base)", clean(bases), held, "base"))
    for offset, space, stmt in unit.statics:
        for type_text, name, at in declarators(stmt):
            held = types.bare(type_text, unit.path) or types.pool_array(type_text, name)
            if held:
                found.append(Holder(unit.path, unit.line_of(offset + at), f"{space}::{name}", clean(type_text), held, "static"))


def scan_local_statics(unit, types, found):
    text = unit.text
    for open_at, close_at, cls, function, _ in unit.scopes:
        for m in re.finditer(r"(?<=[;{}])\s*(static\s[^;]*);", text[open_at:close_at]):
            stmt = m.group(1)
            at = open_at + m.start(1)
            made = re.search(r"=\s*new\s+([^(;{]+)", stmt)
            for type_text, name, pos in declarators(stmt):
                if made and re.search(r"\bauto\b", type_text):
                    type_text = made.group(1).strip() + "*"
                held = types.bare(type_text, unit.path)
                if held:
                    key = f"{cls + '::' if cls else ''}{function}::{name}"
                    found.append(Holder(unit.path, unit.line_of(at + pos), key, clean(type_text), held, "static"))


def clean(type_text):
    type_text = re.sub(r"\b(?:static|inline|constexpr|mutable)\s+", "", type_text)
    return re.sub(r"\s+", " ", type_text).strip()


def declared_type(text, name, before, types, start=0):
    """The type of the last declaration of name in text[:before], or None."""
    pattern = re.compile(r"(?:^|[;{}(,])\s*((?:const\s+)?[\w:]+(?:\s*<[^;{}()]*>)?(?:\s*const)?[\s*&]*?)\s*[*&\s]\s*\b" + re.escape(name) + r"\s*(=|;|,|\)|\{|:(?!:)|\[)", re.S)
    last = None
    for m in pattern.finditer(text, start, before):
        if m.group(1).split()[0] not in STATEMENT_WORDS:
            last = m
    if not last:
        return None
    type_text = last.group(1) + text[last.end(1):last.start(0) + last.group(0).rfind(name)]
    type_text = type_text.strip()
    if re.match(r"(?:const\s+)?auto\b", type_text):
        if last.group(2) != "=" or not re.search(r"[*&]", type_text):
            return None
        expr = text[last.end():text.find(";", last.end())]
        cast = re.search(r"_cast\s*<\s*(?:const\s+)?(" + IDENT + r")\s*\*", expr)
        if cast and cast.group(1) in types.scene:
            return cast.group(1) + "*"
        calls = re.findall(r"(" + IDENT + r")\s*\(", expr)
        if calls and calls[-1 if "->" in expr else 0] in types.returning:
            return "auto* (a scene pointer)"
        return None
    return type_text


def lambda_calls(text, at):
    """The name of the call whose argument list holds position at, or ''."""
    depth = 0
    for j in range(at - 1, -1, -1):
        c = text[j]
        if c in ")]}":
            depth += 1
        elif c in "([{":
            if depth == 0:
                if c != "(":
                    return ""
                m = re.search(r"(" + IDENT + r")\s*(?:<[^;{}()]*>)?\s*$", text[max(0, j - 200):j])
                return m.group(1) if m else ""
            depth -= 1
        elif c == ";" and depth == 0:
            return ""
    return ""


def scan_lambdas(unit, types, found):
    text = unit.text
    for open_at, close_at, cls, function, head in unit.scopes:
        scope_start = open_at - len(head)
        for m in re.finditer(r"\[", text[open_at:close_at]):
            at = open_at + m.start()
            before = text[max(0, at - 80):at].rstrip()
            prev = before[-1:]
            if text[at + 1:at + 2] == "[" or text[at - 1:at] == "[":
                continue
            if prev and (prev.isalnum() or prev in "_])") and not before.endswith("return"):
                continue
            end = matching(text, at, "[", "]")
            after = re.match(r"\s*(\([^{;]*\))?\s*(?:mutable\s*)?(?:constexpr\s*)?(?:noexcept\s*)?(->\s*[^{;]+)?\{", text[end + 1:])
            if not after:
                continue
            body_open = end + 1 + after.end() - 1
            body_close = matching(text, body_open)
            if re.match(r"\s*\(", text[body_close + 1:]) or lambda_calls(text, at) in IMMEDIATE:
                continue  # runs before the statement ends
            if re.search(r"\bauto\s+" + IDENT + r"\s*=\s*$", before):
                continue  # a local helper, called within its function
            captures = [c.strip() for c in text[at + 1:end].split(",") if c.strip()]
            body = text[body_open:body_close]
            params = set(re.findall(IDENT, after.group(1) or ""))
            used = set(re.findall(r"(?<![\w.>:])(" + IDENT + r")\b(?!\s*\()", body)) - params - KEYWORDS
            names = []
            this = False  # whether the lambda keeps the object it was made in
            for capture in captures:
                if capture in ("=", "&"):
                    # A default capture takes what the body names: locals, and this for a member.
                    own = set(types.members.get(cls, {}))
                    locals_ = {u for u in used if declared_type(text, u, at, types, scope_start)}
                    this = this or "this" in used or bool((used - locals_) & own)
                    names += [(u, None) for u in sorted(locals_ - {"this"})]
                elif capture == "this":
                    this = True
                elif capture != "*this":
                    c = re.match(r"&?\s*(" + IDENT + r")\s*(?:=\s*(.*))?$", capture, re.S)
                    if c:
                        names.append((c.group(1), c.group(2)))
            if this and cls.split("::")[-1] in types.scene:
                key = f"{cls}::{function}[this]"
                found.append(Holder(unit.path, unit.line_of(at), key, cls.split("::")[-1] + "* (this)", cls.split("::")[-1], "capture"))
            for name, init in names:
                if init is not None:
                    ref = re.match(r"(" + IDENT + r")\s*(?:\.|->)\s*get\s*\(\s*\)\s*$", init.strip())
                    plain = re.fullmatch(r"\s*(" + IDENT + r")\s*", init)
                    if plain:
                        type_text = declared_type(text, plain.group(1), at, types, scope_start)
                    elif ref:  # a handle read into a bare copy
                        handle = declared_type(text, ref.group(1), at, types, scope_start) or ""
                        inner = re.search(r"<\s*(" + IDENT + r")", handle)
                        type_text = inner.group(1) + "*" if inner else None
                        if handle.strip().split("::")[-1] in types.handles and not inner:
                            type_text = {"ESceneElementLink": "ESceneElement*", "HoRenderableLink": "HoRenderable*"}.get(handle.strip(), None)
                    else:
                        type_text = None
                else:
                    type_text = declared_type(text, name, at, types, scope_start)
                held = types.bare(type_text, unit.path) if type_text else None
                if held:
                    key = f"{cls + '::' if cls else ''}{function}[{name}]"
                    found.append(Holder(unit.path, unit.line_of(at), key, clean(type_text), held, "capture"))


FOREVER = re.compile(r"\b(?:ELifetimes\s*::\s*)?kForever\b")


def enclosing(text, at, lower):
    """The position of the bracket ( or { that holds position at, or -1."""
    depth = 0
    for j in range(at - 1, lower - 1, -1):
        c = text[j]
        if c in ")]}":
            depth += 1
        elif c in "([{":
            if depth == 0:
                return j if c != "[" else -1
            depth -= 1
        elif c == ";" and depth == 0:
            return -1
    return -1


def forever_handle(text, open_at, types):
    """The handle type a bracket at open_at constructs, and the type it holds (None: unknown);
    None when the bracket is no handle's construction."""
    before = text[max(0, open_at - 200):open_at].rstrip()
    if before.endswith(">"):
        start = before.rfind("<")
        name = re.search(r"([\w:]+)\s*$", before[:start])
        held = re.match(r"\s*(?:const\s+)?([\w:]+)", before[start + 1:])
        if name and name.group(1).split("::")[-1] in HANDLE_TEMPLATES and held:
            return before[start - len(name.group(1)):], held.group(1).split("::")[-1]
        return None
    words = re.search(r"(?:([\w:]+)\s*(<[^;{}()]*>)?\s+)?([\w:]+)\s*$", before)
    if words:
        for word in (words.group(3), words.group(1)):  # Handle(...) or Handle name(...)
            short = (word or "").split("::")[-1]
            if short in types.handle_of:
                return short, types.handle_of[short][0]
        held = re.match(r"<\s*(?:const\s+)?([\w:]+)", words.group(2) or "")
        if (words.group(1) or "").split("::")[-1] in HANDLE_TEMPLATES and held:
            return words.group(1), held.group(1).split("::")[-1]
        return None
    if text[open_at] == "{" and re.search(r"(?:[(,=]|\breturn)$", before):
        return "{...}", None  # a handle in a braced list: the pointer and its stamp
    return None


def is_raw(expr, text, at, scope_start, cls, types):
    """Whether expr is a raw pointer (not a handle, not null)."""
    expr = expr.strip()
    if re.search(r"(?:\.|->)\s*get\s*\(\s*\)$", expr) or re.match(r"(?:&|new\b)", expr):
        return True
    name = re.fullmatch(r"(" + IDENT + r")(?:\s*\[[^\]]*\])?", expr)
    if not name or name.group(1) in ("nullptr", "NULL"):
        return False
    declared = declared_type(text, name.group(1), at, types, scope_start)
    if declared is None:
        declared = types.members.get(cls, {}).get(name.group(1), "")
    return "*" in declared and not any(h in declared for h in types.handles)


def scan_forever(unit, types, found):
    """Handles made from a raw pointer with the stamp that never ends: an explicit kForever,
    or a handle whose stamp function gives every object that stamp."""
    text = unit.text
    for open_at, close_at, cls, function, head in unit.scopes:
        key = f"{cls + '::' if cls else ''}{function}{{forever}}"
        scope_start = open_at - len(head)
        for m in FOREVER.finditer(text, open_at, close_at):
            bracket = enclosing(text, m.start(), open_at)
            if bracket < 0:
                continue
            args = text[bracket + 1:matching(text, bracket, text[bracket], ")" if text[bracket] == "(" else "}")]
            commas = top_level(args, ",")
            if not commas or args[commas[-1] + 1:].strip() != text[m.start():m.end()].strip():
                continue  # not the stamp argument, or part of an expression
            pointer = args[:commas[0]].strip()
            made = forever_handle(text, bracket, types)
            if not made or pointer in ("nullptr", "NULL") or made[1] is not None and made[1] not in types.scene:
                continue
            found.append(Holder(unit.path, unit.line_of(m.start()), key, f"{made[0].strip()}({pointer}, kForever)", made[1], "forever"))
        if not types.forever_fields:
            continue
        fields = "|".join(sorted(types.forever_fields))
        for m in re.finditer(r"(?<![\w:])(?:[\w\]\[]+\s*(?:\.|->)\s*)*(" + fields + r")\s*=(?!=)\s*([^;{}]*);", text[open_at:close_at]):
            at = open_at + m.start()
            if m.group(0).startswith(m.group(1)) and not re.search(r"(?:[;{}:]|\belse)\s*$", text[open_at:at]):
                continue  # a local's declaration, not the field
            if is_raw(m.group(2), text, at, scope_start, cls, types):
                found.append(Holder(unit.path, unit.line_of(at), key, f"{m.group(1)} = {m.group(2).strip()}", "a picture", "forever"))
        handles = "|".join(sorted(types.forever_handles))
        for m in re.finditer(r"\b(" + handles + r")\s*(?:" + IDENT + r"\s*)?[({]", text[open_at:close_at]):
            bracket = open_at + m.end() - 1
            args = text[bracket + 1:matching(text, bracket, text[bracket], ")" if text[bracket] == "(" else "}")]
            if args.strip() and not top_level(args, ",") and is_raw(args, text, bracket, scope_start, cls, types):
                found.append(Holder(unit.path, unit.line_of(bracket), key, f"{m.group(1)}({args.strip()})", "a picture", "forever"))


def read_list(path):
    entries = {}
    if not os.path.exists(path):
        return entries, []
    problems = []
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].rstrip() if line.lstrip().startswith("#") else line.rstrip()
            if not line.strip():
                continue
            parts = line.split(None, 1)
            if len(parts) < 2:
                problems.append(f"{path}:{number}: {parts[0]}: no reason given")
                continue
            entries[parts[0]] = (number, parts[1].strip())
    return entries, problems


def resolve_scope(space, owner, classes):
    """The full name of a function's class (or namespace): owner as written, looked up from the
    namespace the definition stands in outwards."""
    if not owner:
        return space
    scope = space
    while True:
        if qualify(scope, owner) in classes:
            return qualify(scope, owner)
        if not scope:
            return qualify(space, owner)
        scope = scope.rpartition("::")[0]


def collect(source):
    units = []
    for folder, _, files in os.walk(source):
        for name in sorted(files):
            if name.endswith((".h", ".cpp", ".hpp", ".inl")):
                path = os.path.join(folder, name)
                with open(path, errors="replace") as f:
                    units.append(Unit(path, f.read()))
    classes = set().union(*(unit.classes for unit in units)) if units else set()
    for unit in units:
        unit.scopes = [(a, b, resolve_scope(space, owner, classes), function, head)
                       for a, b, space, owner, function, head in unit.bodies]
    types = Types(units)
    found = []
    for unit in units:
        scan_members(unit, types, found)
        scan_local_statics(unit, types, found)
        scan_lambdas(unit, types, found)
        scan_forever(unit, types, found)
    return found, types.problems


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--strict", action="store_true", help="known bare holders fail too")
    parser.add_argument("--source", default=os.path.join(here, "..", "source"))
    parser.add_argument("--allow", default=os.path.join(here, "scene_pointers_allow.txt"))
    parser.add_argument("--known", default=os.path.join(here, "scene_pointers_known.txt"))
    parser.add_argument("--all", action="store_true", help="list every holder, allowed ones too")
    args = parser.parse_args()
    source = os.path.normpath(args.source)
    allow, problems = read_list(args.allow)
    known, known_problems = read_list(args.known)
    problems += known_problems
    found, table_problems = collect(source)
    problems += table_problems
    seen = set()
    failures = list(problems)
    warnings = []
    for holder in sorted(found, key=lambda h: (h.path, h.line)):
        seen.add(holder.key)
        rel = os.path.relpath(holder.path, os.path.join(source, ".."))
        line = f"{rel}:{holder.line}: {holder.key}: {holder.type_text} — bare pointer into a scene"
        if holder.key in allow:
            if args.all:
                print(f"{line} (allowed: {allow[holder.key][1]})")
        elif holder.key in known:
            (failures if args.strict else warnings).append(line + " (known, being converted)")
        else:
            failures.append(line)
    for name, entries in (("allow", allow), ("known", known)):
        for key, (number, _) in entries.items():
            if key not in seen:
                stale = f"{args.allow if name == 'allow' else args.known}:{number}: {key}: no such bare holder any more; remove the entry"
                (failures if args.strict or name == "allow" else warnings).append(stale)
    for line in warnings:
        print("warning: " + line)
    for line in failures:
        print(line)
    if failures:
        print(f"check_scene_pointers: {len(failures)} bare pointer(s) into a scene; hold them by a handle "
              f"(EWeak, ESceneLink) or say in {os.path.relpath(args.allow)} why they are safe", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
