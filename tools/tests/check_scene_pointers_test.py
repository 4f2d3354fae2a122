#!/usr/bin/env python3
"""Runs tools/check_scene_pointers.py on a fixture tree: bare holders fail, handles and
allow-listed ones pass, known ones warn (fail with --strict), stale entries are reported."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(HERE, "..", "check_scene_pointers.py")
FIXTURE = os.path.join(HERE, "scene_pointers")


def run(*args, allow="allow.txt", known="known.txt", source="source"):
    command = [sys.executable, TOOL, "--source", os.path.join(FIXTURE, source),
               "--allow", os.path.join(FIXTURE, allow), "--known", os.path.join(FIXTURE, known), *args]
    done = subprocess.run(command, capture_output=True, text=True)
    return done.returncode, done.stdout


failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)


code, out = run()
lines = out.splitlines()
offenders = [line for line in lines if not line.startswith("warning:")]
warnings = [line for line in lines if line.startswith("warning:")]
expect(code == 1, "a bare holder fails the check")
bare = {
    "BareHolder::element: ESceneElement*",
    "BareHolder::function: const HoScriptFunction *",
    "BareHolder::elements: Elements",  # an alias of a container of bare pointers
    "BareHolder::picture: HoPicture&",  # a subclass, by reference
    "BareHolder::cached: HoScriptFunction*",
    "BareHolder::Inner::cell: EValue*",
    "(Holders.cpp)::lastElement: ESceneElement*",  # an anonymous namespace is its file's
    "Board::Tile::held: ESceneElement*",  # not the global Tile's entry
    "BareHolder::keep::seen: EValue*",
    "BareHolder::keep[element]: ESceneElement*",  # the stored lambda only
    "HoPicture::arm[this]: HoPicture* (this)",  # [this], and [&] naming a member: twice
    "BareHolder::watch[element]: ESceneElement*",  # [&] naming a parameter
    "BareHolder::watch[other]: ESceneElement&",  # [&other]
    "Track::keys: float*",  # where a pool's array is stored
    "Curve::samples: const float*",  # and where it is copied to
    "Track::property: ENamedValue*",
    "Frame::swap{forever}: picture = raw",  # four in one function
}
for holder in bare:  # each once, but for the two stored lambdas of one function
    name = holder.split(": ")[0]
    hits = [line for line in offenders if f": {name}: " in line]
    expect(len(hits) == {"HoPicture::arm[this]": 2, "Frame::swap{forever}": 4}.get(name, 1) and hits[0].endswith(f"{holder} — bare pointer into a scene")
           and hits[0].startswith("source/Holders."), f"{holder} is reported once with its place: {hits}")
for line in offenders:
    expect(any(f": {holder.split(': ')[0]}: " in line for holder in bare) or line.startswith("check_"),
           f"nothing else is reported: {line}")
expect(any("BareHolder::cells" in line for line in warnings), "a known holder warns")
expect(not any("HandleHolder" in line for line in lines), "handles and allow-listed holders pass")
expect(not any("onElement" in line for line in lines), "a function signature holds nothing")
expect(not any("BareHolder::keep[element]" in line and ".cpp:12:" in line for line in lines),
       "a lambda handed to an algorithm runs at once")
forever = [line.split(":")[1] for line in offenders if "Frame::swap{forever}" in line]
first = int(forever[0]) if forever else 0
expect(forever == [str(first + k) for k in range(4)], f"each handle made with the stamp that never ends is reported: {forever}")
arms = [line for line in offenders if "HoPicture::arm[this]" in line]
expect([line.split(":")[1] for line in arms] == ["17", "18"], f"each stored lambda of the element is reported: {arms}")
expect(not any("watch[this]" in line or ".cpp:28:" in line for line in lines),
       "this of no scene object and a lambda run at once pass")

code, out = run("--strict")
expect(code == 1 and any("BareHolder::cells" in line and not line.startswith("warning:") for line in out.splitlines()),
       "--strict fails on a known holder")

with tempfile.TemporaryDirectory() as folder:
    clean = os.path.join(folder, "source")
    os.mkdir(clean)
    with open(os.path.join(clean, "Clean.h"), "w") as f:
        f.write("class ESceneElement;\ntemplate <class T> class EWeak;\n"
                "struct Clean {\n    EWeak<ESceneElement> element;\n    int count = 0;\n};\n")
    allow = os.path.join(folder, "allow.txt")
    with open(allow, "w") as f:
        f.write("Clean::gone  same scene\n")
    empty = os.path.join(folder, "known.txt")
    open(empty, "w").close()
    code, out = run(source=clean, allow=allow, known=empty)
    expect(code == 1 and "Clean::gone: no such bare holder" in out, "a stale allow-list entry fails")
    with open(allow, "w") as f:
        f.write("Clean::element\n")
    code, out = run(source=clean, allow=allow, known=empty)
    expect(code == 1 and "no reason given" in out, "an entry without a reason fails")
    open(allow, "w").close()
    code, out = run(source=clean, allow=allow, known=empty)
    expect(code == 0 and out == "", f"a tree of handles passes: {out}")
    with open(os.path.join(clean, "Pools.h"), "w") as f:
        f.write("struct HoScenePools {\n    EProducer<EValue> values;\n    EProducer<HoCrumb> crumbs;\n};\n")
    code, out = run(source=clean, allow=allow, known=empty)
    expect(code == 1 and "HoScenePools::crumbs: a clear frees HoCrumb, which is missing" in out and "values" not in out,
           f"a pool whose type the table lacks fails: {out}")

for failure in failures:
    print("FAIL: " + failure)
if failures:
    print(out)
sys.exit(1 if failures else 0)
