"""A batch of 1,000 analyses stopped at random moments, by SIGKILL (nothing
can be tidied) and by SIGTERM (the batch winds down itself): each time its
partial summary holds exactly the analyses finished so far, in input order,
every workbook it names is whole, and --resume finishes with the summary an
uninterrupted batch writes."""
import argparse
import csv
import io
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

ARGS = None
COUNT = 1000
KILLS = 20
WITH_WORKBOOKS = {0, 7, 13}  # a few stops among workbooks; the rest --no-workbook


def rows_of(text):
    """The records of a summary without the one column that differs between
    runs (Seconds)."""
    rows = list(csv.DictReader(io.StringIO(text, newline="")))
    for r in rows:
        r.pop("Seconds")
    return rows


def without_workbooks(rows):
    """The records as a batch without workbooks writes them."""
    return [dict(r, Workbook="") for r in rows]


class BatchStops(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="velta-stops-")
        cls.db = os.path.join(cls.dir, "Velta.db")
        shutil.copyfile(ARGS.database, cls.db)
        with open(os.path.join(ARGS.source, "examples", "dw-loss-of-assets.json")) as f:
            base = json.load(f)
        cls.inputs = os.path.join(cls.dir, "in")
        os.makedirs(cls.inputs)
        cls.files = []
        for i in range(COUNT):
            doc = json.loads(json.dumps(base))
            doc["ServiceLoss"][0]["Events"][0]["Days"] = 1 + i % 30
            if i % 250 == 17:  # failed analyses are records too
                doc["Assets"][0]["AssetType"] = "No such type"
            path = os.path.join(cls.inputs, f"a{i:04d}.json")
            with open(path, "w") as f:
                json.dump(doc, f)
            cls.files.append(path)
        start = time.monotonic()
        cls.reference_rc, cls.reference = cls.finish(os.path.join(cls.dir, "reference"), [])
        cls.seconds = time.monotonic() - start
        with open(os.path.join(cls.dir, "reference", "summary.csv"), newline="") as f:
            cls.header = f.readline()
        print(f"uninterrupted batch of {COUNT} without workbooks: {cls.seconds:.2f} s", file=sys.stderr)
        # The parts a whole workbook has.
        one = os.path.join(cls.dir, "one")
        subprocess.run([ARGS.cli, "--database", cls.db, "--user-data", os.path.join(cls.dir, "UserData.db"), "batch",
                        cls.files[0], "--out", one, "--quiet"], capture_output=True, timeout=120)
        with zipfile.ZipFile(os.path.join(one, "a0000.xlsx")) as z:
            cls.parts = sorted(z.namelist())

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    @classmethod
    def command(cls, out, extra):
        return [ARGS.cli, "--database", cls.db, "--user-data", os.path.join(cls.dir, "UserData.db"), "batch",
                cls.inputs, "--out", out, "--jobs", "2", "--quiet"] + extra + ["--no-workbook"]

    @classmethod
    def finish(cls, out, extra):
        p = subprocess.run(cls.command(out, extra), capture_output=True, text=True, timeout=600)
        with open(os.path.join(out, "summary.csv"), newline="") as f:
            return p.returncode, rows_of(f.read())

    @staticmethod
    def written(partial):
        try:
            with open(partial, "rb") as f:
                return f.read().count(b"\r\n") - 1
        except FileNotFoundError:
            return 0

    def check_whole_workbooks(self, out, rows):
        for r in rows:
            if r["Status"] != "ok":
                continue
            self.assertEqual(r["Workbook"], os.path.join(out, os.path.basename(r["Input"])[:-5] + ".xlsx"))
            with zipfile.ZipFile(r["Workbook"]) as z:
                self.assertIsNone(z.testzip(), r["Workbook"])
                self.assertEqual(sorted(z.namelist()), self.parts, r["Workbook"])

    def test_stopped_batches_keep_their_finished_rows_and_resume_to_the_same_summary(self):
        rng = random.Random(30)
        for trial in range(KILLS):
            workbooks = trial in WITH_WORKBOOKS
            how = signal.SIGTERM if trial % 4 == 3 else signal.SIGKILL
            with self.subTest(trial=trial, workbooks=workbooks, signal=how.name):
                out = os.path.join(self.dir, f"stop{trial}")
                cmd = self.command(out, [])
                if workbooks:
                    cmd = cmd[:-1]
                partial = os.path.join(out, "summary.csv.partial")
                # Stopped once a random number of rows is there (the machine's
                # speed varies too much for a random time), a moment later; in
                # the first half, so that a fast batch cannot finish in that
                # moment.
                target = 0 if trial == 2 else rng.randint(1, COUNT // 2)
                p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
                while p.poll() is None and self.written(partial) < target:
                    time.sleep(0.01)
                time.sleep(rng.uniform(0, 0.05))
                p.send_signal(how)
                _, stderr = p.communicate(timeout=120)

                finished = os.path.exists(os.path.join(out, "summary.csv"))
                # Stopped before its first row, a batch may not have made the
                # file yet; that holds no rows either.
                text = ""
                if finished or os.path.exists(partial):
                    with open(os.path.join(out, "summary.csv") if finished else partial, newline="") as f:
                        text = f.read()
                if len(text) < len(self.header):
                    self.assertTrue(self.header.startswith(text))
                    text = self.header
                os.makedirs(out, exist_ok=True)
                # Whole records only, and exactly those of the first inputs:
                # the ones finished, each as an uninterrupted batch has it.
                self.assertTrue(text.endswith("\r\n"))
                rows = rows_of(text)
                self.assertEqual(without_workbooks(rows), self.reference[:len(rows)])
                self.assertEqual([r["Input"] for r in rows], self.files[:len(rows)])
                self.assertEqual([d for d in os.listdir(out) if os.path.isdir(os.path.join(out, d))], [])
                if how == signal.SIGTERM and not finished:
                    self.assertEqual(p.returncode, 1)
                    self.assertIn("--resume", stderr)
                    self.assertEqual([n for n in os.listdir(out) if n.startswith(".velta-")], [])
                if workbooks:
                    self.check_whole_workbooks(out, rows)
                print(f"trial {trial}: {how.name} {'with' if workbooks else 'without'} workbooks after row "
                      f"{target}: {len(rows)} of {COUNT} finished", file=sys.stderr)
                self.assertLess(len(rows), COUNT)

                extra = ["--resume"]
                rc, resumed = self.finish(out, extra) if not workbooks else self.finish_with_workbooks(out, extra)
                self.assertEqual(rc, self.reference_rc)
                self.assertEqual(without_workbooks(resumed), self.reference)
                self.assertFalse(os.path.exists(partial))
                self.assertEqual([n for n in os.listdir(out) if n.startswith(".velta-")], [])
                if workbooks:
                    self.check_whole_workbooks(out, resumed)
                    books = sorted(n for n in os.listdir(out) if n.endswith(".xlsx"))
                    self.assertEqual(books, sorted(os.path.basename(r["Workbook"]) for r in resumed
                                                   if r["Status"] == "ok"))
                shutil.rmtree(out)

    def finish_with_workbooks(self, out, extra):
        p = subprocess.run(self.command(out, extra)[:-1], capture_output=True, text=True, timeout=600)
        with open(os.path.join(out, "summary.csv"), newline="") as f:
            return p.returncode, rows_of(f.read())

    def test_resume_refuses_a_partial_summary_of_other_inputs(self):
        out = os.path.join(self.dir, "other")
        os.makedirs(out)
        with open(os.path.join(self.dir, "reference", "summary.csv"), newline="") as f:
            lines = f.read().split("\r\n")
        # The second record moved first: not what this batch writes first.
        # A record cut short follows; refused, the file keeps it too.
        partial = "\r\n".join([lines[0], lines[2], lines[1]]) + "\r\n" + lines[3][:20]
        with open(os.path.join(out, "summary.csv.partial"), "w", newline="") as f:
            f.write(partial)
        p = subprocess.run(self.command(out, ["--resume"]), capture_output=True, text=True, timeout=600)
        self.assertEqual(p.returncode, 1)
        self.assertIn("record 1 of", p.stderr)
        self.assertIn(self.files[0], p.stderr)
        self.assertFalse(os.path.exists(os.path.join(out, "summary.csv")))
        with open(os.path.join(out, "summary.csv.partial"), newline="") as f:
            self.assertEqual(f.read(), partial)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--database", required=True)
    parser.add_argument("--source", required=True)
    ARGS = parser.parse_args()
    os.environ["XDG_DATA_HOME"] = tempfile.mkdtemp(prefix="velta-xdg-")
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(BatchStops)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    shutil.rmtree(os.environ["XDG_DATA_HOME"], ignore_errors=True)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
