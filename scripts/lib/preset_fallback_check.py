#!/usr/bin/env python3
"""Checks that scripts/preset's written-out default preset (for a CMake that
cannot read CMakePresets.json) sets what CMakePresets.json sets: the
generator, every cache variable, and the test preset's environment, output
and job count. Exits 1 and says what differs."""
import json
import re
import sys


def resolved(presets, name):
    """The preset |name| with what it inherits; as in CMake, the preset's own
    settings win, then its parents' in the order it lists them."""
    by_name = {p["name"]: p for p in presets}
    preset = by_name[name]
    parents = preset.get("inherits", [])
    if isinstance(parents, str):
        parents = [parents]
    merged = {}
    for layer in [resolved(presets, p) for p in reversed(parents)] + [preset]:
        for key, value in layer.items():
            if isinstance(value, dict):
                merged.setdefault(key, {}).update(value)
            else:
                merged[key] = value
    return merged


def main():
    presets = json.load(open("CMakePresets.json", encoding="utf-8"))
    script = open("scripts/preset", encoding="utf-8").read()
    problems = []

    configure = resolved(presets["configurePresets"], "default")
    wanted = {f"-D{k}={v}" for k, v in configure.get("cacheVariables", {}).items()}
    given = set(re.findall(r"-D[A-Za-z0-9_]+=\S+", script))
    for missing in sorted(wanted - given):
        problems.append(f"scripts/preset does not set {missing}")
    for extra in sorted(given - wanted):
        problems.append(f"scripts/preset sets {extra}, which the default preset does not")
    if f'-G {configure["generator"]}' not in script:
        problems.append(f'scripts/preset does not use the generator {configure["generator"]}')

    test = resolved(presets["testPresets"], "default")
    for key, value in test.get("environment", {}).items():
        if f"{key}={value}" not in script:
            problems.append(f"scripts/preset's tests do not set {key}={value}")
    if test.get("output", {}).get("outputOnFailure") and "--output-on-failure" not in script:
        problems.append("scripts/preset's tests do not show the output of failures")
    jobs = test.get("execution", {}).get("jobs")
    if jobs is not None and f"-j {jobs}" not in script:
        problems.append(f"scripts/preset's tests do not run {jobs} at a time")

    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
