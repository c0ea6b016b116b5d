#!/usr/bin/python3
"""A batch as it grows: N copies of one example in a scratch folder, run by
`velta-cli batch IN --out OUT --quiet`. Prints the analyses a second of a
batch with workbooks, and the peak memory (the batch's maximum resident set)
of a small and a large batch without workbooks, with their ratio: what a
batch holds per input shows as the large one's excess.

  bench/batch_scale.py [--build build] [--example examples/dw-loss-of-assets.json]
                       [--small 2000] [--large 20000] [--jobs 2]
"""
import argparse
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent


def copies(work, example, count):
    """A folder of `count` copies of the example, named as a planner might."""
    folder = work / f"in-{count}"
    folder.mkdir()
    text = example.read_bytes()
    for i in range(count):
        (folder / f"analysis-{i:05d}.json").write_bytes(text)
    return folder


# A process's peak resident set also counts the memory of the process it was
# forked from (Linux carries it over the exec), so a batch started straight
# from Python would never show less than Python's own. This small starter
# forks the batch from a process of about a megabyte and passes on the
# batch's own peak (wait4) in a file.
STARTER = r"""
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
int main(int argc, char** argv) {
    if (argc < 3) return 127;
    pid_t pid = fork();
    if (pid < 0) return 127;
    if (pid == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid) return 127;
    FILE* out = fopen(argv[1], "w");
    if (!out || fprintf(out, "%ld\n", usage.ru_maxrss) < 0 || fclose(out) != 0) return 127;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
"""


def build_starter(work):
    source = work / "peak.c"
    source.write_text(STARTER)
    starter = work / "peak"
    subprocess.run(["cc", "-O2", str(source), "-o", str(starter)], check=True)
    return starter


def batch(starter, cli, inputs, out, extra):
    """Wall seconds and peak resident memory in MiB of one whole batch."""
    command = [str(cli), "batch", str(inputs), "--out", str(out), "--quiet"] + extra
    peak = out.parent / "peak.txt"
    start = time.perf_counter()
    done = subprocess.run([str(starter), str(peak)] + command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        raise SystemExit(f"failed ({done.returncode}): {' '.join(command)}\n{done.stderr.decode(errors='replace')}")
    return seconds, int(peak.read_text()) / 1024  # Linux counts it in KiB


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=str(ROOT / "build"))
    parser.add_argument("--example", default=str(ROOT / "examples/dw-loss-of-assets.json"))
    parser.add_argument("--small", type=int, default=2000)
    parser.add_argument("--large", type=int, default=20000)
    parser.add_argument("--jobs", type=int, default=2)
    args = parser.parse_args()
    cli = pathlib.Path(args.build) / "bin/velta-cli"
    if not cli.exists():
        raise SystemExit(f"{cli} is missing: build velta-cli first")
    example = pathlib.Path(args.example)
    jobs = ["--jobs", str(args.jobs)]
    work = pathlib.Path(tempfile.mkdtemp(prefix="velta-scale-"))
    try:
        starter = build_starter(work)
        small = copies(work, example, args.small)
        large = copies(work, example, args.large)
        print(f"{'batch':34} {'analyses':>8} {'seconds':>8} {'per s':>7} {'peak MiB':>9}")
        rows = [("with workbooks", small, jobs), ("without workbooks", small, jobs + ["--no-workbook"]),
                ("without workbooks", large, jobs + ["--no-workbook"])]
        peaks = []
        for label, inputs, extra in rows:
            out = work / "out"
            seconds, peak = batch(starter, cli, inputs, out, extra)
            shutil.rmtree(out)
            count = sum(1 for _ in inputs.iterdir())
            peaks.append(peak)
            print(f"{label + ', --jobs ' + str(args.jobs):34} {count:8d} {seconds:8.2f} {count / seconds:7.1f} "
                  f"{peak:9.1f}")
            sys.stdout.flush()
        print(f"peak memory without workbooks, {args.large} over {args.small}: {peaks[2] / peaks[1]:.3f}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
