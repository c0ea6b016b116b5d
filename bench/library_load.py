#!/usr/bin/python3
"""What each shared library of velta-cli costs a process start: an empty C
program linked against that one library (and one against all of them),
started in turn with an empty program linked against none, round after
round. Prints each one's median wall and CPU time over the empty program's,
and the symbol relocations the dynamic loader does for it.

  bench/library_load.py [--build build] [--runs 101]
"""
import argparse
import os
import pathlib
import re
import shutil
import statistics
import subprocess
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
# Loaded by every program; nothing to gain by dropping them.
ALWAYS = ("libc.so", "ld-linux")


def needed(binary):
    dynamic = subprocess.run(["readelf", "-d", str(binary)], capture_output=True, text=True, check=True).stdout
    return [name for name in re.findall(r"\(NEEDED\)\s+Shared library: \[(.+?)\]", dynamic)
            if not name.startswith(ALWAYS)]


def empty_program(work, name, libraries):
    source = work / "empty.c"
    source.write_text("int main(void) { return 0; }\n")
    out = work / name
    subprocess.run(["cc", "-O2", str(source), "-o", str(out), "-Wl,--no-as-needed"] +
                   [f"-l:{lib}" for lib in libraries], check=True)
    return out


def start(program):
    """Wall and CPU milliseconds of one start of program."""
    begin = time.perf_counter()
    pid = os.posix_spawn(str(program), [str(program)], os.environ)
    _, status, usage = os.wait4(pid, 0)
    wall = (time.perf_counter() - begin) * 1000
    if status != 0:
        raise SystemExit(f"{program} failed ({status})")
    return wall, (usage.ru_utime + usage.ru_stime) * 1000


def relocations(program):
    env = dict(os.environ, LD_DEBUG="statistics")
    log = subprocess.run([str(program)], env=env, capture_output=True, text=True).stderr
    found = re.search(r"number of relocations: (\d+)", log)
    return int(found.group(1)) if found else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=str(ROOT / "build"))
    parser.add_argument("--runs", type=int, default=101)
    args = parser.parse_args()
    cli = pathlib.Path(args.build) / "bin/velta-cli"
    if not cli.exists():
        raise SystemExit(f"{cli} is missing: build velta-cli first")
    libraries = needed(cli)
    work = pathlib.Path(tempfile.mkdtemp(prefix="velta-libload-"))
    try:
        programs = {"(none)": empty_program(work, "none", [])}
        for lib in libraries:
            programs[lib] = empty_program(work, "with-" + lib, [lib])
        programs["(all of them)"] = empty_program(work, "all", libraries)
        times = {name: ([], []) for name in programs}
        for _ in range(args.runs):
            for name, program in programs.items():
                wall, cpu = start(program)
                times[name][0].append(wall)
                times[name][1].append(cpu)
        base_wall, base_cpu = (statistics.median(x) for x in times["(none)"])
        base_relocations = relocations(programs["(none)"])
        print(f"{'library':28} {'+wall ms':>9} {'+cpu ms':>8} {'+relocations':>13}")
        for name, program in programs.items():
            wall, cpu = (statistics.median(x) for x in times[name])
            print(f"{name:28} {wall - base_wall:9.2f} {cpu - base_cpu:8.2f} "
                  f"{relocations(program) - base_relocations:13d}")
        print(f"over an empty program ({base_wall:.2f} ms wall, {base_cpu:.2f} ms CPU); medians of {args.runs} rounds")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
