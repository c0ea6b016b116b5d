#!/usr/bin/python3
"""Our workbook writer against openpyxl writing the same cells, in one run.

Ours: a batch of N copies of one example with workbooks, less the same batch
without them, divided by N: the writer's time per workbook inside a running
process (template, sheets, package, atomic write, and the batch's flushes of
its workbooks to the disk). The batch waits for its last flush before it
ends, a fixed cost that a few hundred copies would spread over too few
workbooks; hence 1,000 by default. openpyxl: the cells of
that workbook (values only, no styles: in its favour) written to a file in
process, median of M. Prints both and the ratio.

  bench/openpyxl_compare.py [--build build] [--example examples/dw-loss-of-assets.json] [--copies 1000]
"""
import argparse
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import openpyxl

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import workbook_cells  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parent.parent


def batch_seconds(cli, inputs, out, workbook):
    if out.exists():
        shutil.rmtree(out)
    command = [str(cli), "batch", str(inputs), "--out", str(out), "--jobs", "1", "--quiet"]
    if not workbook:
        command.append("--no-workbook")
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def openpyxl_once(cells, target):
    start = time.perf_counter()
    book = openpyxl.Workbook()
    book.remove(book.active)
    sheets = {}
    for name, row, col, kind, value in cells:
        sheet = sheets.get(name) or sheets.setdefault(name, book.create_sheet(name))
        sheet.cell(row=row + 1, column=col + 1, value=float(value) if kind == "n" else value)
    book.save(target)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=str(ROOT / "build"))
    parser.add_argument("--example", default=str(ROOT / "examples/dw-loss-of-assets.json"))
    parser.add_argument("--copies", type=int, default=1000)
    parser.add_argument("--repeats", type=int, default=3)
    args = parser.parse_args()
    cli = pathlib.Path(args.build) / "bin/velta-cli"
    work = pathlib.Path(tempfile.mkdtemp(prefix="velta-openpyxl-"))
    try:
        inputs = work / "in"
        inputs.mkdir()
        example = pathlib.Path(args.example)
        for n in range(args.copies):
            shutil.copy(example, inputs / f"{example.stem}-{n:04d}.json")
        with_wb = min(batch_seconds(cli, inputs, work / "with", True) for _ in range(args.repeats))
        without = min(batch_seconds(cli, inputs, work / "without", False) for _ in range(args.repeats))
        ours_ms = (with_wb - without) / args.copies * 1000
        batch_seconds(cli, inputs, work / "with", True)
        workbook = next((work / "with").rglob("*.xlsx"))
        cells = list(workbook_cells.cells(workbook))
        theirs_ms = statistics.median(openpyxl_once(cells, work / "openpyxl.xlsx") for _ in range(15)) * 1000
        print(f"cells: {len(cells)}")
        print(f"ours per workbook (in a batch, {args.copies} copies): {ours_ms:.2f} ms")
        print(f"openpyxl, same cells (median of 15): {theirs_ms:.2f} ms")
        print(f"openpyxl / ours: {theirs_ms / ours_ms:.1f}x")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
