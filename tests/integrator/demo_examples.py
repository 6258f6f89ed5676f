#!/usr/bin/env python3
"""Runs every scenario example that the scanner simulator's README and the demo
show through the demo, unattended and on a fast clock, with only the objects
the example concerns; each run must end, and its report.json must say what
happened to every object it acquired.

usage: demo_examples.py DEMO SOURCE_DIR OUT_DIR
"""
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import time

# Fast enough that the demo's default wait limit (30 s of scenario time) is a
# second and a half of the test's.
TIME_SCALE = 0.05
# Examples that name no object are tried on a flat finger, a rolled finger and
# a slap.
DEFAULT_OBJECTS = [2, 12, 23]
# A hang is caught all the same; the 1000-ppi palms alone take about a minute
# under the sanitizers on a busy machine.
RUN_TIMEOUT = 150

RESULTS = {0: "accepted", 1: "failed", 2: "skipped", 3: "stopped"}


def examples(source):
    readme = os.path.join(source, "platform", "scanner", "README.md")
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    for n, block in enumerate(re.findall(r"```json\n(.*?)```", text, re.S), 1):
        yield "scanner README example %d" % n, block
    demo_dir = os.path.join(source, "tools", "qorvgui-demo")
    for name in sorted(os.listdir(demo_dir)):
        if name.endswith(".json"):
            with open(os.path.join(demo_dir, name), encoding="utf-8") as f:
                yield "tools/qorvgui-demo/" + name, f.read()


def objects_of(scenario):
    ids = set()
    for key in scenario.get("objects", {}):
        ids.add(int(key))
    for key in scenario.get("device", {}).get("objectAreas", {}):
        ids.add(int(key))
    return sorted(ids) if ids else DEFAULT_OBJECTS


# What some examples must come to, beyond ending with a report: the poor palm
# never captures and is skipped, no finger at all leaves flat fingers and slaps
# without a capture (a roll is rolled all the same), the communication error
# fails its object.
def expectations(scenario):
    objects = scenario.get("objects", {})
    subject = scenario.get("subject", {})
    wanted = {}
    for key, o in objects.items():
        if o.get("palmCompleteness", 100) < 95:
            wanted[int(key)] = (2, "live preview")
        if "errorAfterFrames" in o:
            wanted[int(key)] = (1, "")
    if len(subject.get("missingFingers", [])) == 10:
        for id in objects_of(scenario):
            if not 11 <= id <= 20:
                wanted[id] = (2, "live preview")
    return wanted


def check_run(name, scenario, demo, out):
    problems = []
    ids = objects_of(scenario)
    scenario = dict(scenario)
    # An error after so many frames needs the frames: on a fast clock under
    # load the capture may come first.
    counted = any("errorAfterFrames" in o for o in scenario.get("objects", {}).values())
    scenario.setdefault("timeScale", 0.5 if counted else TIME_SCALE)
    os.makedirs(out, exist_ok=True)
    path = os.path.join(out, "scenario.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(scenario, f)
    command = [demo, "--auto", "--objects", ",".join(map(str, ids)), "--scenario", path, "--out", out]
    started = time.monotonic()
    try:
        run = subprocess.run(command, capture_output=True, text=True, timeout=RUN_TIMEOUT)
    except subprocess.TimeoutExpired:
        return ["did not end within %d s (%s)" % (RUN_TIMEOUT, " ".join(command))]
    seconds = time.monotonic() - started
    print("%-44s %5.1f s  exit %d" % (name, seconds, run.returncode))
    if run.returncode not in (0, 1):
        problems.append("exit %d:\n%s%s" % (run.returncode, run.stdout, run.stderr))
    report_path = os.path.join(out, "report.json")
    if not os.path.exists(report_path):
        return problems + ["no report.json:\n%s%s" % (run.stdout, run.stderr)]
    with open(report_path, encoding="utf-8") as f:
        report = json.load(f)
    if "session" in report:
        # The session could not open: the report says why, and lists nothing.
        if not report["session"].get("lastError", {}).get("text") or report["objects"]:
            problems.append("a session that did not open is not reported: %s" % report)
        return problems
    got = [o["objectId"] for o in report["objects"]]
    # A broken sequence ends the card early; otherwise every object is there.
    stopped = [o for o in report["objects"] if o["result"] == 3]
    if got != ids[: len(got)] or (not stopped and got != ids):
        problems.append("report lists objects %s, asked for %s" % (got, ids))
    for o in report["objects"]:
        r, id = o["result"], o["objectId"]
        if r not in RESULTS or o.get("resultText") != RESULTS[r]:
            problems.append("object %d: result %s (%s)" % (id, r, o.get("resultText")))
        elif r == 0 and not os.path.exists(os.path.join(out, o.get("image", "-"))):
            problems.append("object %d: accepted without its image" % id)
        elif r == 1 and not o.get("lastError", {}).get("text"):
            problems.append("object %d: failed without the library's reason" % id)
        elif r == 2 and not o.get("skipReason"):
            problems.append("object %d: skipped without the operator's reason" % id)
    for id, (result, reason) in expectations(scenario).items():
        o = next((o for o in report["objects"] if o["objectId"] == id), None)
        if o is None or o["result"] != result or reason not in o.get("skipReason", ""):
            problems.append("object %d: expected %s%s, report says %s" % (
                id, RESULTS[result], " (" + reason + ")" if reason else "", o))
    return problems


def main():
    demo, source, out = sys.argv[1:4]
    shutil.rmtree(out, ignore_errors=True)
    failures = []
    cases = list(examples(source))
    if len(cases) < 10:
        failures.append("found only %d examples; the README's json blocks were not read" % len(cases))
    def run(n, name, text):
        try:
            scenario = json.loads(text)
        except ValueError as e:
            return ["%s: not JSON (%s)" % (name, e)]
        return ["%s: %s" % (name, p) for p in check_run(name, scenario, demo, os.path.join(out, "%02d" % n))]

    # A few at a time: each run mostly waits on the simulator's clock.
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        runs = [pool.submit(run, n, name, text) for n, (name, text) in enumerate(cases)]
        for r in runs:
            failures += r.result()
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
