"""velta-cli run as a planner runs it: examples, bad descriptions, usage,
reference-data import, baselines and batches. Every test works on copies of
the reference database in a temporary folder."""
import argparse
import csv
import glob
import json
import math
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest

ARGS = None
SKIP = 77  # CTest's SKIP_RETURN_CODE


def user_data(database):
    """The planner's own database a test uses beside its reference database."""
    return os.path.join(os.path.dirname(database), "UserData.db")


def run_cli(*words, database=None, cwd=None, stdin=None):
    cmd = [ARGS.cli]
    if database:
        cmd += ["--database", database, "--user-data", user_data(database)]
    cmd += [str(w) for w in words]
    p = subprocess.run(cmd, capture_output=True, text=True, cwd=cwd, timeout=240, input=stdin)
    return p.returncode, p.stdout, p.stderr


def examples():
    return sorted(glob.glob(os.path.join(ARGS.source, "examples", "*.json")))


def numbers(value, path=""):
    """Every number of a JSON document with its path; null counts as a number
    that is not finite (the writer prints NaN and infinities as null)."""
    if isinstance(value, dict):
        for k, v in value.items():
            yield from numbers(v, f"{path}.{k}" if path else k)
    elif isinstance(value, list):
        for i, v in enumerate(value):
            yield from numbers(v, f"{path}[{i}]")
    elif isinstance(value, bool) or isinstance(value, str):
        return
    else:
        yield path, value


class Folder(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="velta-cli-")
        self.db = os.path.join(self.dir, "Velta.db")
        shutil.copyfile(ARGS.database, self.db)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def write_json(self, name, doc):
        path = os.path.join(self.dir, name)
        with open(path, "w") as f:
            json.dump(doc, f)
        return path


class Examples(Folder):
    def test_each_example_saves_runs_and_reruns_from_its_file_with_finite_results(self):
        self.assertEqual(len(examples()), 7)
        out = os.path.join(self.dir, "out")
        for example in examples():
            with self.subTest(example=os.path.basename(example)):
                rc, stdout, stderr = run_cli("new", example, "--out", out, "--run", "--json", "--no-workbook",
                                             database=self.db)
                self.assertEqual(rc, 0, stderr)
                results = json.loads(stdout)
                for path, value in numbers(results):
                    self.assertTrue(value is not None and math.isfinite(value), f"{path} = {value}")
                kda = os.path.join(out, results["Name"] + ".kda")
                self.assertTrue(os.path.isfile(kda))
                rc, again, stderr = run_cli("run", kda, "--json", "--no-workbook", database=self.db)
                self.assertEqual(rc, 0, stderr)
                self.assertEqual(json.loads(again), results)

    def test_analysis_files_saved_by_earlier_versions_give_the_results_of_their_descriptions(self):
        # Written through another compound-file library, before ours.
        earlier = os.path.join(ARGS.source, "tests", "core", "data", "earlier-kda")
        copies = os.path.join(self.dir, "earlier")
        os.mkdir(copies)
        for example in examples():
            with self.subTest(example=os.path.basename(example)):
                rc, stdout, stderr = run_cli("run", example, "--json", "--no-workbook", "--out", self.dir,
                                             database=self.db)
                self.assertEqual(rc, 0, stderr)
                expected = json.loads(stdout)
                kda = os.path.join(copies, expected["Name"] + ".kda")
                shutil.copyfile(os.path.join(earlier, expected["Name"] + ".kda"), kda)
                rc, stdout, stderr = run_cli("run", kda, "--json", "--no-workbook", "--out", self.dir,
                                             database=self.db)
                self.assertEqual(rc, 0, stderr)
                got = json.loads(stdout)
                # The day the file was saved, not the day of this run.
                del expected["RunDate"], got["RunDate"]
                self.assertEqual(got, expected)

    def test_kinds_of_examples_give_their_kinds_of_results(self):
        by_name = {}
        for example in examples():
            rc, stdout, stderr = run_cli("run", example, "--json", "--no-workbook", "--out", self.dir,
                                         database=self.db)
            self.assertEqual(rc, 0, stderr)
            by_name[os.path.basename(example)] = json.loads(stdout)
        chlorine = by_name["chlorine-one-ton-cylinder.json"]
        self.assertGreater(chlorine["AEGL1Count"], chlorine["AEGL3Count"])
        self.assertGreater(chlorine["AEGL1Length"], 0)
        ammonia = by_name["ammonia-indoors.json"]
        self.assertGreater(ammonia["AEGL1Length"], 0)
        microbial = by_name["microbial-contamination.json"]["Contaminant"]
        self.assertLessEqual(microbial["FatalitiesLB"], microbial["Fatalities"])
        self.assertLessEqual(microbial["Fatalities"], microbial["FatalitiesUB"])
        riverine = by_name["ww-riverine-plant.json"]
        self.assertGreater(riverine["Wastewater"]["Fishing"][0]["FishingWelfareLoss"], 0)
        self.assertEqual(len(riverine["Wastewater"]["DownstreamIntakes"]), 3)
        self.assertGreater(riverine["Assets"][0]["WWAdditionalFees"], 0)
        coastal = by_name["ww-coastal-plant.json"]
        self.assertEqual(coastal["Wastewater"]["NPDES_ID"], "CA0099006")
        three = by_name["three-state-utility.json"]
        self.assertEqual([r["State"] for r in three["StateEconomicActivityArray"]], ["Ohio", "Kentucky", "Indiana"])
        # The totals are the primary state's, never the sum of the rows.
        self.assertEqual(three["RegionalOutputLoss"], three["StateEconomicActivityArray"][0]["RegionalOutputLoss"])
        chain = by_name["dw-loss-of-assets.json"]["ServiceLossArray"]
        self.assertEqual([r["Group"] for r in chain], [1, 1, 2])
        # Each run names the reference tables it read, and which are made up.
        read = {name: {t["Table"]: t["Illustrative"] for t in r["ReferenceData"]} for name, r in by_name.items()}
        self.assertTrue(read["dw-loss-of-assets.json"]["InfrastructureCost"])
        self.assertNotIn("POTW", read["dw-loss-of-assets.json"])
        self.assertTrue(read["ww-riverine-plant.json"]["POTW"])
        self.assertFalse(read["chlorine-one-ton-cylinder.json"]["Zipcodes"])
        self.assertIn("GasPlumeData", read["chlorine-one-ton-cylinder.json"])

    def test_refdata_status_lists_every_reference_table_with_its_origin(self):
        con = sqlite3.connect(self.db)
        tables = {n for (n,) in con.execute("SELECT name FROM sqlite_master WHERE type = 'table'")}
        con.close()
        tables -= {"Baseline", "BaselineCounties", "Sequences", "ReferenceTables", "sqlite_stat1"}
        rc, stdout, stderr = run_cli("refdata", "status", "--json", database=self.db)
        self.assertEqual(rc, 0, stderr)
        rows = json.loads(stdout)
        self.assertEqual({r["Table"] for r in rows}, tables)
        for r in rows:
            with self.subTest(table=r["Table"]):
                self.assertIn(r["Kind"], ["public data", "model output", "illustrative", "partly illustrative"])
                self.assertTrue(r["PlainName"] and r["Source"] and r["Built"])
        rc, text, stderr = run_cli("refdata", "status", database=self.db)
        self.assertEqual(rc, 0, stderr)
        for table in tables:
            self.assertIn(table + " (", text)
        self.assertIn("InfrastructureCost (asset replacement cost curves): illustrative *", text)


def significant(x, digits):
    if x == 0:
        return 0
    return round(x, digits - 1 - int(math.floor(math.log10(abs(x)))))


class Workbooks(Folder):
    """The README's main job: every example's workbook opens in openpyxl and
    shows the numbers that run --json prints."""

    def rows(self, ws, label):
        """Numbers of the rows whose first cell reads label, in sheet order."""
        found = []
        for row in ws.iter_rows():
            if row[0].value == label:
                found.append([c.value for c in row[1:] if isinstance(c.value, (int, float))])
        return found

    def assertCell(self, ws, label, expected, occurrence=0, digits=None):
        rows = self.rows(ws, label)
        self.assertGreater(len(rows), occurrence, f"{ws.title}: no row {label!r}")
        value = rows[occurrence][0]
        if digits:
            self.assertEqual(value, significant(expected, digits), label)
        else:
            self.assertTrue(math.isclose(value, expected, rel_tol=1e-12, abs_tol=1e-12), f"{label}: {value} != {expected}")

    def test_first_sheet_and_notes_name_the_illustrative_tables_the_run_read(self):
        import openpyxl
        example = os.path.join(ARGS.source, "examples", "dw-loss-of-assets.json")
        rc, stdout, stderr = run_cli("new", example, "--out", self.dir, "--run", "--json", database=self.db)
        if rc != 0 and "not available in this version" in stderr:
            print(stderr, file=sys.stderr)
            sys.exit(SKIP)
        self.assertEqual(rc, 0, stderr)
        wb = openpyxl.load_workbook(os.path.join(self.dir, json.loads(stdout)["Name"] + ".xlsx"))
        self.assertEqual(wb.sheetnames[0], "Baseline Summary")

        def statement(ws):
            texts = [c.value for row in ws.iter_rows() for c in row if isinstance(c.value, str)]
            found = [t for t in texts if t.startswith("Illustrative reference data")]
            self.assertEqual(len(found), 1, f"{ws.title}: {texts}")
            return found[0]

        first = statement(wb["Baseline Summary"])
        for plain in ["regional economic multipliers and state output by sector", "economic loss factors by sector",
                      "utility defaults by size", "asset replacement cost curves"]:
            self.assertIn(plain, first)
        # A drinking-water run reads neither the plants nor the states' fishing shares.
        self.assertNotIn("treatment plant list", first)
        self.assertNotIn("fishing", first)
        self.assertEqual(statement(wb["Disclaimer"]), first)

    def test_demo_writes_one_workbook_per_example_matching_the_json_results(self):
        import openpyxl
        out = os.path.join(self.dir, "demo")
        rc, stdout, stderr = run_cli("demo", out, "--examples", os.path.join(ARGS.source, "examples"),
                                     database=self.db)
        if rc != 0 and "not available in this version" in stderr:
            print(stderr, file=sys.stderr)
            sys.exit(SKIP)
        self.assertEqual(rc, 0, stderr)
        self.assertEqual(len(glob.glob(os.path.join(out, "*.xlsx"))), len(examples()))
        version = run_cli("--version")[1].strip().removeprefix("velta-cli ")
        for kda in sorted(glob.glob(os.path.join(out, "*.kda"))):
            with self.subTest(analysis=os.path.basename(kda)):
                rc, stdout, stderr = run_cli("run", kda, "--json", "--no-workbook", database=self.db)
                self.assertEqual(rc, 0, stderr)
                r = json.loads(stdout)
                wb = openpyxl.load_workbook(kda[:-4] + ".xlsx")
                # Every workbook and result names the program version that made it.
                self.assertEqual(r["ProgramVersion"], version)
                self.assertEqual(wb.properties.version, version)
                disclaimer = [c.value for c in wb["Disclaimer"]["A"] if c.value]
                self.assertEqual(disclaimer[-1], "Written by VELTA " + version)
                if r["ScenarioType"] == "Contamination of a drinking water system":
                    ws = wb["Contaminant"]
                    c = r["Contaminant"]
                    for label, key in [("Fatalities", "Fatalities"), ("Illnesses", "Illnesses"),
                                       ("Remediation cost", "RemediationCost")]:
                        row = self.rows(ws, label)[0]
                        self.assertEqual(row[:3], [significant(c[key + s], 2) for s in ("LB", "", "UB")], label)
                    continue
                ws = wb["Economic Consequences"]
                sales = "Lost wastewater revenue" if r["SystemType"] == "Wastewater" else "Lost water sales revenue"
                for label, key in [(sales, "WaterSalesRevenueLoss"),
                                   ("Change in operating costs", "ChangeInOperatingExpenses"),
                                   ("Total operating loss", "TotalOperatingLoss"),
                                   ("Increase of the annual bill per residential connection", "WaterBillIncrease"),
                                   ("Increase as a share of the annual household bill", "WaterBillPctIncrease"),
                                   ("Direct loss of output", "RegionalDirectLoss"),
                                   ("Total loss of output", "RegionalOutputLoss"),
                                   ("Loss of earnings", "RegionalEarningsLoss")]:
                    self.assertCell(ws, label, r[key])
                for i, period in enumerate(["Annual", "Quarterly", "Monthly"]):
                    self.assertCell(ws, "Before the event", r[f"OSA_{period}_Baseline"], i)
                    self.assertCell(ws, "After the event", r[f"OSA_{period}_PostScenario"], i)
                for asset in r["Assets"]:
                    # A wastewater asset's line carries its mark-up.
                    self.assertCell(ws, asset["AssetName"], asset["Cost"] + asset["WWAdditionalFees"])
                if r["ScenarioType"] == "Release of a hazardous gas":
                    ws = wb["Public Health Consequences"]
                    for zone, text in [(1, "AEGL-1 (discomfort)"), (2, "AEGL-2 (serious or lasting effects)"),
                                       (3, "AEGL-3 (life-threatening)")]:
                        self.assertCell(ws, text, r[f"AEGL{zone}Length"], 0)
                        self.assertCell(ws, text, r[f"AEGL{zone}Area"], 1)
                    self.assertCell(ws, "People in the AEGL-1 zone", r["AEGL1Count"])
                    self.assertCell(ws, "People in the AEGL-2 zone", r["AEGL2Count"])
                    self.assertCell(ws, "Health cost of AEGL-2 exposure", r["AEGL2Cost"])
                if r.get("Wastewater", {}).get("NPDES_ID") == "OH0099001":
                    ws = wb["Downstream Impact"]
                    fishing = r["Wastewater"]["Fishing"][0]
                    self.assertCell(ws, "Lost fisherman days", fishing["LostFishermanDays"])
                    self.assertCell(ws, "Fishing welfare loss", fishing["FishingWelfareLoss"])


def workbook_cells(path):
    """Every sheet of a workbook: its visibility and every cell's value."""
    import openpyxl
    wb = openpyxl.load_workbook(path)
    return {ws.title: (ws.sheet_state, {c.coordinate: c.value for row in ws.iter_rows() for c in row
                                        if c.value is not None})
            for ws in wb.worksheets}


def package_part(path, name):
    import zipfile
    with zipfile.ZipFile(path) as z:
        return z.read(name)


def template_part(name):
    with open(os.path.join(os.path.dirname(ARGS.database), "..", "XLTemplate", name), "rb") as f:
        return f.read()


def jpeg_colours(data, folder):
    """Distinct colours of a JPEG picture, and its size, as ImageMagick reads them."""
    picture = os.path.join(folder, "picture.jpeg")
    with open(picture, "wb") as f:
        f.write(data)
    p = subprocess.run(["identify", "-format", "%k %w %h", picture], capture_output=True, text=True, check=True)
    colours, width, height = (int(x) for x in p.stdout.split())
    return colours, (width, height)


class SameWorkbooks(Folder):
    """A workbook does not depend on the road the analysis took: from its
    description, or from the analysis file saved from that description."""

    def test_each_example_gives_equal_cells_from_its_json_and_from_its_saved_file(self):
        for example in examples():
            with self.subTest(example=os.path.basename(example)):
                from_json = os.path.join(self.dir, "json")
                from_kda = os.path.join(self.dir, "kda")
                rc, stdout, stderr = run_cli("run", example, "--out", from_json, "--json", database=self.db)
                self.assertEqual(rc, 0, stderr)
                name = json.loads(stdout)["Name"]
                rc, _, stderr = run_cli("new", example, "--out", from_kda, database=self.db)
                self.assertEqual(rc, 0, stderr)
                rc, _, stderr = run_cli("run", os.path.join(from_kda, name + ".kda"), database=self.db)
                self.assertEqual(rc, 0, stderr)
                a = workbook_cells(os.path.join(from_json, name + ".xlsx"))
                b = workbook_cells(os.path.join(from_kda, name + ".xlsx"))
                self.assertEqual(a.keys(), b.keys())
                for sheet in a:
                    self.assertEqual(a[sheet], b[sheet], sheet)

    def test_every_gas_workbook_holds_the_drawn_plume_map(self):
        placeholder = template_part("xl/media/image1.jpeg")
        _, placeholder_size = jpeg_colours(placeholder, self.dir)
        gas = [e for e in examples() if json.load(open(e))["ScenarioType"] == "Hazardous Gas"]
        self.assertGreaterEqual(len(gas), 2)
        out = os.path.join(self.dir, "out")
        rc, _, stderr = run_cli("batch", *gas, "--out", out, "--jobs", "2", database=self.db)
        self.assertEqual(rc, 0, stderr)
        for example in gas:
            with self.subTest(example=os.path.basename(example)):
                workbook = os.path.join(out, os.path.basename(example)[:-5] + ".xlsx")
                picture = package_part(workbook, "xl/media/image1.jpeg")
                self.assertNotEqual(picture, placeholder)
                colours, size = jpeg_colours(picture, self.dir)
                # A map of land, water, lines, zones and text, not a flat card;
                # at the size the sheet reserves, so it is never stretched.
                self.assertGreater(colours, 1000)
                self.assertEqual(size, placeholder_size)
        # The picture only carries the map into the workbook.
        self.assertEqual(glob.glob(os.path.join(out, "*.jpeg")), [])

    def test_a_picture_already_beside_the_workbook_is_neither_shown_nor_touched(self):
        gas = [e for e in examples() if json.load(open(e))["ScenarioType"] == "Hazardous Gas"][0]
        name = json.load(open(gas))["Name"]
        out = os.path.join(self.dir, "out")
        os.makedirs(out)
        # As the window leaves one beside a saved analysis.
        theirs = b"\xff\xd8 a picture of another release \xff\xd9"
        with open(os.path.join(out, name + ".jpeg"), "wb") as f:
            f.write(theirs)
        rc, _, stderr = run_cli("run", gas, "--out", out, database=self.db)
        self.assertEqual(rc, 0, stderr)
        picture = package_part(os.path.join(out, name + ".xlsx"), "xl/media/image1.jpeg")
        self.assertNotEqual(picture, theirs)
        colours, _ = jpeg_colours(picture, self.dir)
        self.assertGreater(colours, 1000)
        with open(os.path.join(out, name + ".jpeg"), "rb") as f:
            self.assertEqual(f.read(), theirs)

    def test_sheet_extents_and_shared_string_counts_are_true(self):
        import re
        import zipfile
        out = os.path.join(self.dir, "out")
        rc, _, stderr = run_cli("demo", out, "--examples", os.path.join(ARGS.source, "examples"), database=self.db)
        self.assertEqual(rc, 0, stderr)
        for workbook in sorted(glob.glob(os.path.join(out, "*.xlsx"))):
            with self.subTest(workbook=os.path.basename(workbook)), zipfile.ZipFile(workbook) as z:
                uses = 0
                for name in z.namelist():
                    if not re.fullmatch(r"xl/worksheets/sheet\d+\.xml", name):
                        continue
                    xml = z.read(name).decode()
                    uses += len(re.findall(r'<c [^>]*t="s"', xml))
                    refs = re.findall(r'<c r="([A-Z]+)(\d+)"', xml)
                    last_row = max(int(r) for _, r in refs)
                    last_col = max(refs, key=lambda r: (len(r[0]), r[0]))[0]
                    dimension = re.search(r'<dimension ref="([^"]+)"', xml).group(1)
                    self.assertEqual(dimension, f"A1:{last_col}{last_row}", name)
                strings = z.read("xl/sharedStrings.xml" if "xl/sharedStrings.xml" in z.namelist()
                                 else "xl/Sharedstrings.xml").decode()
                self.assertEqual(int(re.search(r'uniqueCount="(\d+)"', strings).group(1)), strings.count("<si>"))
                self.assertEqual(int(re.search(r' count="(\d+)"', strings).group(1)), uses)


class Results(Folder):
    """Figures a reader looks for are in the workbook, labelled."""

    def run_example(self, name, change=None):
        with open(os.path.join(ARGS.source, "examples", name)) as f:
            doc = json.load(f)
        if change:
            change(doc)
        path = self.write_json(name, doc)
        out = os.path.join(self.dir, "out")
        rc, stdout, stderr = run_cli("run", path, "--out", out, "--json", database=self.db)
        self.assertEqual(rc, 0, stderr)
        r = json.loads(stdout)
        return r, workbook_cells(os.path.join(out, r["Name"] + ".xlsx"))

    @staticmethod
    def value_right_of(cells, label, occurrence=0):
        found = [coord for coord, v in sorted(cells.items(), key=lambda kv: (int(kv[0].lstrip("ABCDEFGHIJ")), kv[0]))
                 if v == label]
        row = found[occurrence].lstrip("ABCDEFGHIJ")
        for column in "BCD":
            if column + row in cells:
                return cells[column + row]
        return None

    def test_gas_release_shows_the_cost_of_every_serious_zone(self):
        r, wb = self.run_example("chlorine-one-ton-cylinder.json")
        health = wb["Public Health Consequences"][1]
        self.assertGreater(r["AEGL3Cost"], 0)
        for label, key in [("Health cost of AEGL-3 exposure (life-threatening)", "AEGL3Cost"),
                           ("Health cost of AEGL-2 exposure", "AEGL2Cost")]:
            self.assertTrue(math.isclose(self.value_right_of(health, label), r[key], rel_tol=1e-12), label)

    def test_a_fully_contained_release_shows_no_weather_and_no_phase(self):
        def contained(d):
            d["Gas"]["ReleaseLocation"] = "Gas released in building with scrubber system (assume 100% containment)"
        _, wb = self.run_example("ammonia-indoors.json", contained)
        inputs = set(wb["Scenario Inputs"][1].values())
        self.assertNotIn("Gaseous", inputs)
        self.assertNotIn("Air temperature (degrees Celsius)", inputs)
        self.assertIn("The release is fully contained in the building: no gas reaches the outdoors, so weather "
                      "and release figures do not apply.", inputs)

    def test_each_state_of_a_utility_in_three_states_has_its_labelled_regional_losses(self):
        r, wb = self.run_example("three-state-utility.json")
        economy = wb["Economic Consequences"][1]
        states = r["StateEconomicActivityArray"]
        headings = ["Ohio (primary state served)", "Kentucky (also served)", "Indiana (also served)"]
        for k, (state, heading) in enumerate(zip(states, headings)):
            self.assertIn(heading, economy.values())
            for label, key in [("Total loss of output", "RegionalOutputLoss"), ("Loss of earnings", "RegionalEarningsLoss")]:
                self.assertTrue(math.isclose(self.value_right_of(economy, label, k), state[key], rel_tol=1e-12),
                                f"{heading}: {label}")
        self.assertNotEqual(states[1]["RegionalOutputLoss"], states[0]["RegionalOutputLoss"])

    def test_contamination_keeps_its_description_and_says_what_it_leaves_out(self):
        r, wb = self.run_example("microbial-contamination.json")
        self.assertTrue(r["Description"])
        self.assertIn(r["Description"], wb["Contaminant"][1].values())
        summary = wb["Baseline Summary"][1]
        for label in ["Share of the regional economy served", "Economic output served (dollars per year)",
                      "Economic output served (dollars per day)"]:
            self.assertEqual(self.value_right_of(summary, label), "not part of a contamination analysis")

    def test_an_unknown_plant_is_said_on_the_inputs_and_downstream_sheets(self):
        def unknown(d):
            del d["Plant"]
            d["HasNoPOTW"] = True
        _, wb = self.run_example("ww-riverine-plant.json", unknown)
        inputs = wb["Scenario Inputs"][1]
        self.assertIn("The treatment plant is not in the reference data: its name, permit and downstream "
                      "effects are not known.", inputs.values())
        self.assertFalse(any(isinstance(v, str) and v.strip() == "," for v in inputs.values()))
        self.assertIn("The treatment plant is not in the reference data, so its downstream effects (drinking-water "
                      "intakes, fishing, swimming beaches) cannot be estimated.", wb["Downstream Impact"][1].values())

    def test_a_coastal_plant_run_from_its_saved_file_lists_its_beaches(self):
        out = os.path.join(self.dir, "out")
        example = os.path.join(ARGS.source, "examples", "ww-coastal-plant.json")
        rc, _, stderr = run_cli("new", example, "--out", out, database=self.db)
        self.assertEqual(rc, 0, stderr)
        rc, _, stderr = run_cli("run", os.path.join(out, "Bayside outfall break.kda"), database=self.db)
        self.assertEqual(rc, 0, stderr)
        downstream = set(workbook_cells(os.path.join(out, "Bayside outfall break.xlsx"))["Downstream Impact"][1].values())
        self.assertNotIn("No swimming beach lies near this outfall.", downstream)

    def test_chemical_storage_cost_is_rounded_to_hundreds_as_the_window_does(self):
        r, _ = self.run_example("chlorine-one-ton-cylinder.json")
        chemical = [a for a in r["Assets"] if a["AssetClass"] == "Chemical Storage"]
        self.assertTrue(chemical)
        for asset in chemical:
            self.assertEqual(asset["Cost"] % 100, 0)
            self.assertNotEqual(asset["Cost"] % 1000, 0, "rounded to thousands")

    def test_a_reduction_typed_on_another_kind_of_event_is_kept(self):
        def typed(d):
            d["ServiceLoss"][0]["Events"][0]["PctReduction"] = 40
        r, _ = self.run_example("dw-loss-of-assets.json", typed)
        first = r["ServiceLossArray"][0]
        self.assertNotEqual(first.get("ServiceLossDW"), "Custom Service Reduction")
        self.assertEqual(first["PctReductionService"], 40)

    def test_summary_csv_has_the_household_bill_increase(self):
        out = os.path.join(self.dir, "out")
        example = os.path.join(ARGS.source, "examples", "dw-loss-of-assets.json")
        rc, _, stderr = run_cli("batch", example, "--out", out, database=self.db)
        self.assertEqual(rc, 0, stderr)
        rc, stdout, stderr = run_cli("run", example, "--json", "--no-workbook", "--out", self.dir, database=self.db)
        with open(os.path.join(out, "summary.csv"), newline="") as f:
            row = next(csv.DictReader(f))
        self.assertGreater(json.loads(stdout)["WaterBillIncrease"], 0)
        self.assertAlmostEqual(float(row["WaterBillIncrease"]), json.loads(stdout)["WaterBillIncrease"], places=6)


def words(text):
    return " ".join(str(text).split())


def print_blocks(ws):
    """The sheet's blocks as the layout draws them: runs of rows between the
    thin spacer rows, each with the texts of its cells."""
    blocks, current = [], None
    for r in range(1, ws.max_row + 1):
        height = ws.row_dimensions[r].height
        if height is not None and height <= 8:
            current = None
            continue
        if current is None:
            current = {"rows": [], "texts": []}
            blocks.append(current)
        current["rows"].append(r)
        for cell in ws[r]:
            if isinstance(cell.value, str) and len(words(cell.value)) >= 6:
                current["texts"].append(words(cell.value)[:25])
    return blocks


class PrintLayout(Folder):
    """Each example's workbook as LibreOffice prints it to PDF: no block of
    lines is cut across pages and no page holds only notes."""

    def pdf_pages(self, workbook):
        profile = os.path.join(self.dir, "lo-profile")
        subprocess.run(["libreoffice", f"-env:UserInstallation=file://{profile}", "--headless", "--convert-to",
                        "pdf", "--outdir", self.dir, workbook], capture_output=True, check=True, timeout=180)
        pdf = os.path.join(self.dir, os.path.basename(workbook)[:-5] + ".pdf")
        text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True, check=True).stdout
        return [words(page) for page in text.split("\f") if page.strip()]

    def test_no_block_is_cut_and_no_page_holds_only_notes(self):
        import openpyxl
        for tool in ("libreoffice", "pdftotext"):
            self.assertTrue(shutil.which(tool), f"{tool} is not installed (tools/install-deps.sh installs it)")
        out = os.path.join(self.dir, "demo")
        rc, _, stderr = run_cli("demo", out, "--examples", os.path.join(ARGS.source, "examples"), database=self.db)
        self.assertEqual(rc, 0, stderr)
        for workbook in sorted(glob.glob(os.path.join(out, "*.xlsx"))):
            with self.subTest(workbook=os.path.basename(workbook)):
                pages = self.pdf_pages(workbook)
                wb = openpyxl.load_workbook(workbook)
                blocks = [b for ws in wb.worksheets if ws.sheet_state == "visible" for b in print_blocks(ws)]
                def pages_of(text):
                    return [k for k, page in enumerate(pages) if text in page]
                seen_on = {}
                for n, block in enumerate(blocks):
                    # Only texts found on one page tell where a block lies.
                    found = {tuple(pages_of(t)) for t in block["texts"]}
                    found = {p[0] for p in found if len(p) == 1}
                    self.assertLessEqual(len(found), 1, f"block {block['texts'][:2]} spans pages {sorted(found)}")
                    for k in found:
                        seen_on.setdefault(k, []).append(n)
                for k, on_page in seen_on.items():
                    self.assertFalse(all(blocks[n]["texts"][:1] == ["Notes"] for n in on_page),
                                     f"page {k + 1} holds only notes")
                # A hidden sheet prints nothing: none of the texts only it holds is on a page.
                shown = {words(c.value) for ws in wb.worksheets if ws.sheet_state == "visible"
                         for row in ws.iter_rows() for c in row if isinstance(c.value, str)}
                for ws in wb.worksheets:
                    # The chart's data sheet: its sector names are the chart's labels.
                    if ws.sheet_state == "visible" or ws.title == "RevenueData":
                        continue
                    own = {words(c.value) for row in ws.iter_rows(max_row=6) for c in row
                           if isinstance(c.value, str) and len(c.value) > 12} - shown
                    for text in own:
                        self.assertEqual(pages_of(text), [], f"hidden sheet {ws.title} printed: {text!r}")
                # The chart of the economy by sector is printed (its title once).
                title = "Annual revenue of the regional economy by sector"
                self.assertEqual(len(pages_of(title)), 1, "the chart is printed once")


class BadInput(Folder):
    """A description the window would refuse: a message naming the field, a
    failure exit status, and no analysis file."""

    def base(self):
        with open(os.path.join(ARGS.source, "examples", "dw-loss-of-assets.json")) as f:
            return json.load(f)

    def test_refused_descriptions_name_the_field_and_write_nothing(self):
        def unknown_type(d):
            d["Assets"][1]["AssetType"] = "Floating Tank"

        def negative_percent(d):
            d["ServiceLoss"][0]["Events"][1]["PctAffected"] = -5

        def percent_over_100(d):
            d["ServiceLoss"][0]["Events"][0]["PctAffected"] = 101

        def missing_baseline(d):
            d["Baseline"] = "No Such Utility"

        def no_baseline(d):
            del d["Baseline"]

        def text_for_integer(d):
            d["Costs"]["OperatorsEmps"] = "abc"

        def misspelt_field(d):
            d["Costs"]["OperatorEmps"] = 3

        def eleven_assets(d):
            d["Assets"] = [dict(d["Assets"][0], AssetName=f"Pump {i}") for i in range(11)]

        def bad_zip(d):
            d["Baseline"]["Zipcode"] = "4520"

        def wastewater_contamination(d):
            d["SystemType"] = "Wastewater"
            d["ScenarioType"] = "Contamination"

        cases = [
            (unknown_type, "Assets[1].AssetType", "Floating Tank"),
            (negative_percent, "ServiceLoss[0].Events[1].PctAffected", "Negative numbers are not allowed"),
            (percent_over_100, "ServiceLoss[0].Events[0].PctAffected", "The maximum value for this field is 100"),
            (missing_baseline, "Baseline", "No Such Utility"),
            (no_baseline, "Baseline", "You must select a baseline."),
            (text_for_integer, "Costs.OperatorsEmps", "Invalid value: 'abc'. Must be an integer."),
            (misspelt_field, "Costs.OperatorEmps", "unknown field"),
            (eleven_assets, "Assets", "Sorry, only up to 10 assets can be analyzed in one scenario."),
            (bad_zip, "Baseline.Zipcode", "Invalid Zipcode. Must be a 5 digit integer."),
            (wastewater_contamination, "ScenarioType", "You cannot choose a Drinking Water Contamination"),
        ]
        for change, field, text in cases:
            with self.subTest(case=change.__name__):
                doc = self.base()
                change(doc)
                spec = self.write_json("spec.json", doc)
                out = os.path.join(self.dir, change.__name__)
                rc, stdout, stderr = run_cli("new", spec, "--out", out, "--run", database=self.db)
                self.assertIn(rc, (1, 2))
                self.assertIn(field + ":", stderr)
                self.assertIn(text, stderr)
                self.assertEqual(glob.glob(os.path.join(out, "*.kda")), [])

    def test_names_that_cannot_be_file_names_are_refused_as_the_window_does(self):
        for name in ["../../../../tmp/x", "/tmp/velta-absolute", "nul\u0000inside", "new\nline", "cr\rhere",
                     'quote"d', "co:lon", "st*r", "que?", "less<", "more>", "pi|pe", "   ", "ends with space "]:
            with self.subTest(name=name):
                doc = self.base()
                doc["Name"] = name
                out = os.path.join(self.dir, "out")
                rc, _, stderr = run_cli("new", self.write_json("spec.json", doc), "--out", out, "--run",
                                        database=self.db)
                self.assertEqual(rc, 1)
                self.assertIn("Name: The analysis name becomes the name of its files", stderr)
                self.assertEqual(os.listdir(out) if os.path.isdir(out) else [], [])
        self.assertFalse(os.path.exists("/tmp/x.kda"))
        self.assertFalse(os.path.exists("/tmp/velta-absolute.kda"))

    def test_duplicate_keys_and_numbers_beyond_range_name_the_field(self):
        text = json.dumps(self.base(), indent=1)
        cases = [
            ("duplicate top-level key", text.replace('"Name":', '"Name": "first",\n "Name":', 1),
             "Name: the key is given twice in one object"),
            ("duplicate nested key", text.replace('"OperatorsEmps":', '"OperatorsEmps": 1, "OperatorsEmps":', 1),
             "Costs.OperatorsEmps: the key is given twice in one object"),
            ("number beyond double range", re.sub(r'"ContractWage": [^,\n]+', '"ContractWage": 1e400', text),
             "Costs.ContractWage: the number '1e400' is beyond the range of numbers"),
        ]
        for name, body, message in cases:
            with self.subTest(case=name):
                self.assertNotEqual(body, text)
                spec = os.path.join(self.dir, "raw.json")
                with open(spec, "w") as f:
                    f.write(body)
                out = os.path.join(self.dir, "out")
                rc, _, stderr = run_cli("new", spec, "--out", out, database=self.db)
                self.assertEqual(rc, 1)
                self.assertIn(message, stderr)
                self.assertEqual(glob.glob(os.path.join(out, "*.kda")), [])

    def test_numbers_beyond_a_fields_range_name_the_field_and_the_range(self):
        def at(*path):
            def change(d, value):
                for key in path[:-1]:
                    d = d[key]
                d[path[-1]] = value
            return change

        cases = [
            (at("Costs", "OperatorsWage"), 1e308, "Costs.OperatorsWage", "between 0 and 10,000."),
            (at("Costs", "ManagersWage"), 3.5e38, "Costs.ManagersWage", "between 0 and 10,000."),
            (at("Costs", "OperatorsDays"), 2147483647, "Costs.OperatorsDays", "between 0 and 3,650."),
            (at("Costs", "OneTimeEquipment"), "2e12", "Costs.OneTimeEquipment", "between 0 and 1,000,000,000,000."),
            (at("Baseline", "PopulationServedRetail"), 2147483647, "Baseline.PopulationServedRetail",
             "Population served, retail: Value must be between 0 and 100,000,000."),
            (at("Baseline", "RevenuesResidential"), 1e308, "Baseline.RevenuesResidential", "between 0 and"),
            (at("Baseline", "CostRecoveryYears"), 0, "Baseline.CostRecoveryYears", "between 1 and 100."),
            (at("ServiceLoss", 0, "Events", 0, "Days"), 2147483647, "ServiceLoss[0].Events[0].Days",
             "Number of days: Value must be between 0 and 3,650."),
            (at("Assets", 0, "NumInstances"), 2147483647, "Assets[0].NumInstances", "between 0 and 10,000."),
            (at("Assets", 0, "Parameter"), 1e300, "Assets[0].Parameter", "between 0 and 100,000,000."),
        ]
        for change, value, field, text in cases:
            with self.subTest(field=field, value=value):
                doc = self.base()
                change(doc, value)
                out = os.path.join(self.dir, "out")
                rc, _, stderr = run_cli("new", self.write_json("spec.json", doc), "--out", out, "--run",
                                        database=self.db)
                self.assertEqual(rc, 1, stderr)
                self.assertIn(f"{field}: ", stderr)
                self.assertIn(text, stderr)
                self.assertEqual(glob.glob(os.path.join(out, "*")), [])
        # The largest value of each of these fields still runs to finite results.
        doc = self.base()
        for change, value in [(at("Costs", "OperatorsWage"), 10000), (at("Costs", "OperatorsDays"), 3650),
                              (at("Costs", "OneTimeEquipment"), 1e12),
                              (at("Baseline", "PopulationServedRetail"), 100000000),
                              (at("Baseline", "RevenuesResidential"), 1e12),
                              (at("ServiceLoss", 0, "Events", 0, "Days"), 3650),
                              (at("Assets", 0, "NumInstances"), 10000), (at("Assets", 0, "Parameter"), 1e8)]:
            change(doc, value)
        rc, stdout, stderr = run_cli("run", self.write_json("largest.json", doc), "--json", "--no-workbook",
                                     "--out", self.dir, database=self.db)
        self.assertEqual(rc, 0, stderr)
        self.assertEqual([p for p, v in numbers(json.loads(stdout)) if v is None or not math.isfinite(v)], [])

    def test_a_plant_not_in_the_reference_data_is_refused_and_nothing_is_lost(self):
        with open(os.path.join(ARGS.source, "examples", "ww-riverine-plant.json")) as f:
            doc = json.load(f)
        permit = doc["Plant"]
        out = os.path.join(self.dir, "out")
        # In a description: refused with the field named.
        rc, _, stderr = run_cli("new", self.write_json("unknown.json", dict(doc, Plant="ZZ9999999")), "--out", out,
                                database=self.db)
        self.assertEqual(rc, 1)
        self.assertIn('Plant: no wastewater treatment plant "ZZ9999999"', stderr)
        self.assertEqual(glob.glob(os.path.join(out, "*")), [])
        # In a saved analysis whose plant the reference data has since lost.
        rc, _, stderr = run_cli("new", self.write_json("known.json", doc), "--out", out, database=self.db)
        self.assertEqual(rc, 0, stderr)
        kda = os.path.join(out, doc["Name"] + ".kda")
        with open(kda, "rb") as f:
            saved = f.read()
        with sqlite3.connect(self.db) as c:
            self.assertEqual(c.execute("DELETE FROM POTW WHERE EXTERNAL_PERMIT_NMBR = ?", (permit,)).rowcount, 1)
        for command in (["run", kda], ["batch", kda, "--out", os.path.join(self.dir, "batch")]):
            with self.subTest(command=command[0]):
                rc, _, stderr = run_cli(*command, database=self.db)
                self.assertEqual(rc, 1)
                self.assertIn(f"its treatment plant (permit {permit}) is not in the reference data", stderr)
                self.assertIn(f"velta-cli list plants {doc['Baseline']['State']}", stderr)
        self.assertEqual(sorted(os.listdir(out)), [doc["Name"] + ".kda"])
        with open(kda, "rb") as f:
            self.assertEqual(f.read(), saved)
        rc, stdout, stderr = run_cli("describe", kda, database=self.db)
        self.assertEqual(rc, 0, stderr)
        self.assertEqual(json.loads(stdout)["Plant"], permit)

    def test_bad_json_names_its_line(self):
        spec = os.path.join(self.dir, "broken.json")
        with open(spec, "w") as f:
            f.write('{\n  "Name": "x",\n  "SystemType": "Drinking Water"\n  "ScenarioType": "Loss of Assets"\n}\n')
        rc, _, stderr = run_cli("new", spec, "--out", os.path.join(self.dir, "out"), database=self.db)
        self.assertEqual(rc, 1)
        self.assertIn("invalid JSON at line 4", stderr)
        self.assertEqual(glob.glob(os.path.join(self.dir, "out", "*.kda")), [])


class Usage(Folder):
    def test_bad_usage_exits_2_and_failures_exit_1(self):
        example = examples()[0]
        cases = [
            ([], 2),
            (["frobnicate"], 2),
            (["new", example], 2),  # no --out
            (["run"], 2),
            (["run", example, "--colour"], 2),
            (["batch", example, "--out", self.dir, "--jobs", "0"], 2),
            (["baseline", "rename", "x", "y"], 2),
            (["run", os.path.join(self.dir, "missing.kda")], 1),
            (["--help"], 0),
            (["--version"], 0),
            (["--user-data"], 2),
            (["refdata", "reset"], 2),
            (["refdata", "reset", "States", "more"], 2),
        ]
        for words, status in cases:
            with self.subTest(words=words):
                rc, _, stderr = run_cli(*words, database=self.db)
                self.assertEqual(rc, status, stderr)

    def test_version_names_the_build(self):
        rc, stdout, _ = run_cli("--version")
        self.assertEqual(rc, 0)
        self.assertRegex(stdout, r"^velta-cli \d+\.\d+(\.\d+)?( \([0-9a-f]+\))?\n$")

    def test_missing_database_is_a_failure_naming_it(self):
        rc, _, stderr = run_cli("baseline", "list", database=os.path.join(self.dir, "none.db"))
        self.assertEqual(rc, 1)
        self.assertIn("none.db", stderr)


class RefData(unittest.TestCase):
    """Imports into a fixture database built from the schema."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="velta-refdata-")
        self.db = os.path.join(self.dir, "fixture.db")
        con = sqlite3.connect(self.db)
        with open(os.path.join(ARGS.source, "data", "schema.sql")) as f:
            con.executescript(f.read())
        con.executemany("INSERT INTO States VALUES (?,?,?,?)",
                        [("Ohio", "OH", "39", 0.05), ("Oregon", "OR", "41", 0.2)])
        con.execute("INSERT INTO ReferenceTables VALUES ('States', 'states', 'public data', 'census', '2017', "
                    "'public domain', '2020-01-01')")
        con.commit()
        con.close()

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def states(self):
        """The rows the program reads: the imported copy first, else the shipped table."""
        con = sqlite3.connect(f"file:{user_data(self.db)}?mode=ro", uri=True) \
            if os.path.exists(user_data(self.db)) else sqlite3.connect(self.db)
        con.execute("ATTACH DATABASE ? AS reference", (self.db,))
        rows = con.execute("SELECT * FROM States ORDER BY StateAbbreviation").fetchall()
        con.close()
        return rows

    def shipped_states(self):
        con = sqlite3.connect(self.db)
        rows = con.execute("SELECT * FROM States ORDER BY StateAbbreviation").fetchall()
        con.close()
        return rows

    def origin(self, table):
        """The table's origin as the program reports it (shipped row with the
        planner's import over it)."""
        rc, stdout, stderr = run_cli("refdata", "status", "--json", database=self.db)
        self.assertEqual(rc, 0, stderr)
        for row in json.loads(stdout):
            if row["Table"] == table:
                return tuple(row.get(k) or None for k in ("Table", "PlainName", "Kind", "Source", "Vintage",
                                                          "Licence", "Built"))
        return None

    def csv(self, text):
        path = os.path.join(self.dir, "rows.csv")
        with open(path, "w", newline="") as f:
            f.write(text)
        return path

    def test_good_file_replaces_the_rows(self):
        path = self.csv('FIPSCode,StateName,StateAbbreviation,FishingProbability\r\n'
                        '53,"Washington",WA,0.15\r\n06,California,CA,\r\n')
        rc, _, stderr = run_cli("refdata", "import", "states", path, database=self.db)
        self.assertEqual(rc, 0, stderr)
        self.assertEqual(self.states(), [("California", "CA", "06", None), ("Washington", "WA", "53", 0.15)])
        today = time.strftime("%Y-%m-%d", time.gmtime())
        self.assertEqual(self.origin("States"), ("States", "states", "imported", "rows.csv", None, None, today))

    def test_import_of_a_table_without_an_origin_row_records_one(self):
        path = self.csv("NPDES_ID,LLength\nOH0099001,12.5\n")
        rc, _, stderr = run_cli("refdata", "import", "DownstreamEColi", path, database=self.db)
        self.assertEqual(rc, 0, stderr)
        self.assertEqual(self.origin("DownstreamEColi")[2:4], ("imported", "rows.csv"))

    def test_import_survives_a_new_reference_database_until_reset(self):
        shipped = [("Ohio", "OH", "39", 0.05), ("Oregon", "OR", "41", 0.2)]
        path = self.csv("FIPSCode,StateName,StateAbbreviation,FishingProbability\n53,Washington,WA,0.15\n")
        self.assertEqual(run_cli("refdata", "import", "States", path, database=self.db)[0], 0)
        self.assertEqual(self.shipped_states(), shipped)

        # An upgrade replaces the reference database with a newer one.
        newer = os.path.join(self.dir, "newer.db")
        con = sqlite3.connect(newer)
        with open(os.path.join(ARGS.source, "data", "schema.sql")) as f:
            con.executescript(f.read())
        con.execute("INSERT INTO States VALUES ('Utah', 'UT', '49', 0.1)")
        con.commit()
        con.close()
        os.replace(newer, self.db)
        self.assertEqual(self.states(), [("Washington", "WA", "53", 0.15)])

        rc, _, stderr = run_cli("refdata", "reset", "states", database=self.db)
        self.assertEqual(rc, 0, stderr)
        self.assertIn("the shipped rows are used again", stderr)
        self.assertEqual(self.states(), [("Utah", "UT", "49", 0.1)])
        rc, _, stderr = run_cli("refdata", "reset", "States", database=self.db)
        self.assertEqual(rc, 0, stderr)
        self.assertIn("no imported rows", stderr)
        for table in ["Baseline", "NoSuchTable"]:
            with self.subTest(table=table):
                self.assertEqual(run_cli("refdata", "reset", table, database=self.db)[0], 1)

    def test_refused_files_name_line_and_column_and_change_nothing(self):
        header = "StateName,StateAbbreviation,FIPSCode,FishingProbability\n"
        cases = [
            ("one bad number", header + "Texas,TX,48,0.1\nUtah,UT,49,0.1\nIowa,IA,19,often\n",
             "line 4, column FishingProbability"),
            ("missing required value", header + "Texas,TX,48,0.1\n,UT,49,0.1\n", "line 3, column StateName"),
            ("short row", header + "Texas,TX,48\n", "line 2: 3 fields"),
            ("unknown column", "StateName,Abbrev,FIPSCode,FishingProbability\nTexas,TX,48,0.1\n",
             "\"Abbrev\" is not a column"),
            ("missing column", "StateName,StateAbbreviation,FIPSCode\nTexas,TX,48\n",
             "lacks the column \"FishingProbability\""),
            ("duplicate key", header + "Texas,TX,48,0.1\nTexas again,TX,49,0.1\n", "line 3: UNIQUE constraint"),
            ("header only", header, "the file holds no rows, and the table cannot be left empty"),
            ("header and blank lines", header + "\n\r\n", "the file holds no rows"),
        ]
        before = self.states()
        for name, text, message in cases:
            with self.subTest(case=name):
                rc, _, stderr = run_cli("refdata", "import", "States", self.csv(text), database=self.db)
                self.assertEqual(rc, 1)
                self.assertIn(message, stderr)
                self.assertIn("was not changed", stderr)
                self.assertEqual(self.states(), before)
                self.assertEqual(self.origin("States")[2], "public data")

    def test_table_names_come_from_the_schema_only(self):
        path = self.csv("StateName\nx\n")
        for table in ['States; DROP TABLE States', 'NoSuchTable', 'Baseline', 'sqlite_master', 'ReferenceTables']:
            with self.subTest(table=table):
                rc, _, stderr = run_cli("refdata", "import", table, path, database=self.db)
                self.assertEqual(rc, 1, stderr)
        self.assertEqual(len(self.states()), 2)


class Baseline(Folder):
    def test_import_list_export_and_use_by_name(self):
        with open(os.path.join(ARGS.source, "examples", "dw-loss-of-assets.json")) as f:
            example = json.load(f)
        stored = dict(example["Baseline"], SystemType="Drinking Water", BaselineName="Stored Utility")
        path = self.write_json("baseline.json", stored)
        rc, _, stderr = run_cli("baseline", "import", path, database=self.db)
        self.assertEqual(rc, 0, stderr)
        rc, _, stderr = run_cli("baseline", "import", path, database=self.db)
        self.assertEqual(rc, 1)
        self.assertIn("A Baseline with this name already exists in the VELTA database.", stderr)
        self.assertEqual(run_cli("baseline", "import", path, "--replace", database=self.db)[0], 0)
        # Counties are stored with the baseline, and --replace replaces them.
        for counties in (["Hamilton County", "Butler County"], ["Warren County"], []):
            with self.subTest(counties=counties):
                path = self.write_json("counties.json", dict(stored, BaselineName="With Counties",
                                                             BaselineCounties=counties))
                rc, _, stderr = run_cli("baseline", "import", path, "--replace", database=self.db)
                self.assertEqual(rc, 0, stderr)
                rc, stdout, stderr = run_cli("baseline", "export", "With Counties", database=self.db)
                self.assertEqual(rc, 0, stderr)
                self.assertEqual(json.loads(stdout)["BaselineCounties"], sorted(counties))
        self.assertEqual(sqlite_rows(user_data(self.db), "SELECT count(*) FROM BaselineCounties"), [(0,)])
        self.assertEqual(run_cli("baseline", "import", path, database=self.db)[0], 1)  # no --replace: refused

        rc, stdout, _ = run_cli("baseline", "list", database=self.db)
        self.assertEqual(stdout, "Drinking Water\tStored Utility\nDrinking Water\tWith Counties\n")
        rc, stdout, stderr = run_cli("baseline", "export", "Stored Utility", database=self.db)
        self.assertEqual(rc, 0, stderr)
        exported = json.loads(stdout)
        for key in ("Address1", "City", "State", "Zipcode", "PopulationServedRetail", "PrivatePublic"):
            self.assertEqual(exported[key], stored[key], key)
        self.assertEqual(exported["InterestRate"], 4.5)
        self.assertGreater(exported["RevenuesResidential"], 0)  # defaults of the size filled in

        # The exported form imports again unchanged.
        again = self.write_json("again.json", dict(exported, BaselineName="Copy"))
        self.assertEqual(run_cli("baseline", "import", again, database=self.db)[0], 0)
        copy = json.loads(run_cli("baseline", "export", "Copy", database=self.db)[1])
        self.assertEqual(dict(copy, BaselineName="Stored Utility"), exported)

        by_name = dict(example, Baseline="Stored Utility")
        spec = self.write_json("by-name.json", by_name)
        rc, stdout, stderr = run_cli("run", spec, "--json", "--no-workbook", database=self.db)
        self.assertEqual(rc, 0, stderr)
        inline = run_cli("run", examples()[2], "--json", "--no-workbook", "--out", self.dir, database=self.db)[1]
        self.assertEqual(json.loads(stdout)["RegionalOutputLoss"], json.loads(inline)["RegionalOutputLoss"])
        self.assertEqual(run_cli("baseline", "show", "Nobody", database=self.db)[0], 1)


class Batch(Folder):
    def test_two_hundred_analyses_on_two_jobs(self):
        with open(os.path.join(ARGS.source, "examples", "dw-loss-of-assets.json")) as f:
            base = json.load(f)
        inputs = os.path.join(self.dir, "in")
        os.makedirs(inputs)
        for i in range(200):
            doc = json.loads(json.dumps(base))
            doc["Name"] = "Same name for all"  # workbooks are named after the inputs
            doc["ServiceLoss"][0]["Events"][0]["Days"] = 1 + i % 10
            if i == 17:
                doc["Assets"][0]["AssetType"] = "No such type"
            with open(os.path.join(inputs, f"study{i:03d}.json"), "w") as f:
                json.dump(doc, f)
        out = os.path.join(self.dir, "out")
        start = time.monotonic()
        rc, stdout, stderr = run_cli("batch", inputs, "--out", out, "--jobs", "2", database=self.db)
        seconds = time.monotonic() - start
        # Two jobs writing workbooks into one folder do not trip over each
        # other's work folders; each workbook is named after its input.
        workbooks = sorted(os.path.basename(p) for p in glob.glob(os.path.join(out, "*.xlsx")))
        self.assertEqual(workbooks, [f"study{i:03d}.xlsx" for i in range(200) if i != 17])
        self.assertEqual(sorted(os.listdir(out)), sorted(workbooks + ["summary.csv"]))
        self.assertEqual(rc, 1)  # one failure, reported
        with open(os.path.join(out, "summary.csv"), newline="") as f:
            rows = list(csv.DictReader(f))
        self.assertEqual(len(rows), 200)
        failed = [r for r in rows if r["Status"] != "ok"]
        self.assertEqual([r["Input"] for r in failed], [os.path.join(inputs, "study017.json")])
        self.assertIn("No such type", failed[0]["Message"])
        self.assertEqual(len({r["WaterSalesRevenueLoss"] for r in rows if r["Status"] == "ok"}), 10)
        self.assertIn("[200/200] 1 failed", stderr)
        print(f"batch of 200 on 2 jobs: {seconds:.2f} s, {200 / seconds:.1f} analyses per second", file=sys.stderr)

        rc, _, stderr = run_cli("batch", inputs, "--out", out, "--jobs", "2", "--no-workbook", "--quiet",
                                database=self.db)
        self.assertNotIn("[200/200]", stderr)

    def test_summary_rows_tell_a_sweep_apart_and_quiet_prints_only_errors(self):
        inputs = [os.path.join(ARGS.source, "examples", e)
                  for e in ("dw-loss-of-assets.json", "chlorine-one-ton-cylinder.json", "ww-riverine-plant.json")]
        with open(inputs[0]) as f:
            broken = json.load(f)
        broken["Assets"][0]["AssetType"] = "No such type"
        inputs.append(self.write_json("broken.json", broken))
        out = os.path.join(self.dir, "out")
        rc, stdout, stderr = run_cli("batch", *inputs, "--out", out, "--format", "jsonl", "--quiet", "--no-workbook",
                                     database=self.db)
        self.assertEqual(rc, 1)
        self.assertEqual(stdout, "")
        self.assertEqual([line for line in stderr.splitlines() if line.strip()],
                         [line for line in stderr.splitlines() if "broken.json" in line])
        with open(os.path.join(out, "summary.jsonl")) as f:
            rows = [json.loads(line) for line in f]
        self.assertEqual([r["Status"] for r in rows], ["ok", "ok", "ok", "failed"])
        self.assertEqual([r["ScenarioType"] for r in rows[:3]],
                         ["Loss of operating assets", "Release of a hazardous gas", "Loss of operating assets"])
        self.assertEqual([r["SystemType"] for r in rows[:3]], ["Drinking Water", "Drinking Water", "Wastewater"])
        self.assertEqual([r["State"] for r in rows[:3]], ["Ohio", "Pennsylvania", "Ohio"])
        self.assertTrue(all(r["Analysis"] for r in rows[:3]))
        self.assertGreater(rows[0]["WaterBillIncrease"], 0)
        self.assertGreater(rows[1]["AEGL1Count"], 0)
        self.assertIsNone(rows[3]["WaterBillIncrease"])

        rc, _, stderr = run_cli("batch", *inputs[:2], "--out", out, "--format", "xml", database=self.db)
        self.assertEqual(rc, 2)
        rc, _, stderr = run_cli("batch", *inputs[:2], "--out", out, "--no-workbook", database=self.db)
        with open(os.path.join(out, "summary.csv"), newline="") as f:
            rows = list(csv.DictReader(f))
        self.assertEqual([r["ScenarioType"] for r in rows], ["Loss of operating assets", "Release of a hazardous gas"])
        self.assertIn("WaterBillIncrease", rows[0])


class Numbers(Folder):
    """Typed number texts: a comma only groups thousands in threes; any other
    comma is refused with the field named, never dropped."""

    def baseline(self, **values):
        with open(os.path.join(ARGS.source, "examples", "dw-loss-of-assets.json")) as f:
            doc = dict(json.load(f)["Baseline"], SystemType="Drinking Water")
        doc["BaselineName"] = "Typed numbers"
        doc.update(values)
        return doc

    def test_thousands_groups_are_read_and_other_commas_refused(self):
        accepted = [
            ("PopulationServedRetail", "1,250", 1250),
            ("RevenuesResidential", "12,500.75", 12500.75),
            ("ExpensesInterest", "1,234,567", 1234567),
            ("InterestRate", "4.5", 4.5),
        ]
        doc = self.baseline(**{key: text for key, text, _ in accepted})
        rc, _, stderr = run_cli("baseline", "import", self.write_json("b.json", doc), database=self.db)
        self.assertEqual(rc, 0, stderr)
        rc, stdout, stderr = run_cli("baseline", "export", "Typed numbers", database=self.db)
        self.assertEqual(rc, 0, stderr)
        stored = json.loads(stdout)
        for key, text, value in accepted:
            with self.subTest(text=text):
                self.assertAlmostEqual(stored[key], value, places=2)

        refused = [
            ("InterestRate", "1,5"),
            ("RevenuesResidential", "18.500,50"),
            ("PopulationServedRetail", "12,34,5"),
            ("ExpensesInterest", "1234,567"),
            ("RevenuesOther", ",250"),
        ]
        for key, text in refused:
            with self.subTest(text=text):
                doc = self.baseline(**{key: text})
                doc["BaselineName"] = "Refused " + text
                rc, _, stderr = run_cli("baseline", "import", self.write_json("r.json", doc), database=self.db)
                self.assertEqual(rc, 1)
                self.assertIn(f"{key}: Invalid value: '{text}'.", stderr)
                rc, stdout, _ = run_cli("baseline", "list", database=self.db)
                self.assertNotIn("Refused", stdout)


def sqlite_rows(db, query, *params):
    with sqlite3.connect(db) as c:
        return c.execute(query, params).fetchall()


class List(Folder):
    def list_json(self, *words):
        rc, stdout, stderr = run_cli("list", *words, "--json", database=self.db)
        self.assertEqual(rc, 0, stderr)
        return json.loads(stdout)

    def test_lists_come_from_the_reference_database(self):
        states = self.list_json("states")
        self.assertEqual({(r["State"], r["StateName"]) for r in states},
                         set(sqlite_rows(self.db, "SELECT StateAbbreviation, StateName FROM States")))

        assets = self.list_json("assets")
        for system, ordinal in (("Drinking Water", 0), ("Wastewater", 1)):
            with self.subTest(system=system):
                listed = {(r["AssetClass"], r["AssetType"]) for r in assets if r["SystemType"] == system}
                stored = set(sqlite_rows(self.db, "SELECT AssetClass, AssetType FROM InfrastructureCost "
                                                  "WHERE SystemType IN (?, 2)", ordinal))
                self.assertTrue(stored <= listed)
                self.assertTrue(all(c == "Other" or t == "Other" for c, t in listed - stored), listed - stored)
        units = {r["Units"] for r in assets}
        self.assertIn("MGD (million gallons per day)", units)
        self.assertTrue(all("MinimumSize" in r for r in assets
                            if r["AssetClass"] != "Other" and r["AssetType"] != "Other"))

        state = sqlite_rows(self.db, "SELECT STATE_CODE FROM POTW GROUP BY STATE_CODE ORDER BY COUNT(*) DESC")[0][0]
        plants = self.list_json("plants", state)
        self.assertEqual(sorted(r["Plant"] for r in plants),
                         sorted(r[0] for r in sqlite_rows(self.db, "SELECT EXTERNAL_PERMIT_NMBR FROM POTW WHERE "
                                                               "STATE_CODE = ? AND FACILITY_NAME IS NOT NULL", state)))

    def test_fixed_lists_text_form_and_refusals(self):
        self.assertEqual([r["HazardousGasSource"] for r in self.list_json("containers", "Anhydrous Ammonia")],
                         ["A 100-lb tank", "A 150-lb tank"])
        self.assertEqual(len(self.list_json("containers", "Chlorine")), 6)
        self.assertEqual(len(self.list_json("contaminants")), 5)
        losses = self.list_json("service-losses")
        self.assertEqual([r["Type"] for r in losses if r["SystemType"] == "Wastewater"], ["No Treatment", "No Collection"])
        rc, stdout, _ = run_cli("list", "states", database=self.db)
        self.assertEqual(rc, 0)
        self.assertIn("OH\tOhio", stdout.splitlines())
        for words, text in ((["containers", "Ozone"], "Chlorine"), (["plants", "ZZ"], "ZZ"),
                            (["gases"], "unknown list"), (["plants"], "STATE"), (["states", "OH"], "OH")):
            with self.subTest(words=words):
                rc, _, stderr = run_cli("list", *words, database=self.db)
                self.assertEqual(rc, 2)
                self.assertIn(text, stderr)


class Schema(Folder):
    """The published schema, checked by an independent validator against
    every example and against descriptions the reader refuses."""

    def setUp(self):
        super().setUp()
        try:
            import jsonschema
        except ImportError:
            self.skipTest("python3-jsonschema is not installed")
        rc, stdout, stderr = run_cli("schema")
        self.assertEqual(rc, 0, stderr)
        self.schema = json.loads(stdout)
        jsonschema.Draft202012Validator.check_schema(self.schema)
        self.validator = jsonschema.Draft202012Validator(self.schema)

    def test_shipped_file_is_the_programs_schema(self):
        shipped = os.path.join(os.path.dirname(ARGS.cli), "velta-description.schema.json")
        with open(shipped) as f:
            self.assertEqual(json.load(f), self.schema)

    def test_every_example_is_valid_and_may_name_the_schema(self):
        out = os.path.join(self.dir, "out")
        for example in examples():
            with self.subTest(example=os.path.basename(example)):
                with open(example) as f:
                    doc = json.load(f)
                self.assertEqual(list(self.validator.iter_errors(doc)), [])
                doc["$schema"] = "velta-description.schema.json"
                self.assertEqual(list(self.validator.iter_errors(doc)), [])
                rc, _, stderr = run_cli("new", self.write_json("s.json", doc), "--out", out, database=self.db)
                self.assertEqual(rc, 0, stderr)

    def test_refused_descriptions_are_invalid(self):
        with open(os.path.join(ARGS.source, "examples", "dw-loss-of-assets.json")) as f:
            base = json.load(f)
        with open(os.path.join(ARGS.source, "examples", "chlorine-one-ton-cylinder.json")) as f:
            gas = json.load(f)
        cases = [
            ("misspelt cost", base, lambda d: d["Costs"].update(OperatorEmps=3)),
            ("misspelt top key", base, lambda d: d.update(Scenario="Loss of Assets")),
            ("eleven assets", base, lambda d: d.update(Assets=[dict(d["Assets"][0], AssetName=f"P{i}") for i in range(11)])),
            ("percent over 100", base, lambda d: d["ServiceLoss"][0]["Events"][0].update(PctAffected=101)),
            ("negative days", base, lambda d: d["ServiceLoss"][0]["Events"][0].update(Days=-2)),
            ("decimal comma", base, lambda d: d["Costs"].update(OneTimeEquipment="1,5")),
            ("text for a count", base, lambda d: d["Costs"].update(OperatorsEmps="abc")),
            ("unknown condition", base, lambda d: d["Assets"][0].update(Condition="Broken")),
            ("no baseline", base, lambda d: d.pop("Baseline")),
            ("gas on loss of assets", base, lambda d: d.update(Gas=gas["Gas"])),
            ("container of another gas", gas, lambda d: d["Gas"].update(HazardousGas="Anhydrous Ammonia")),
            ("gas scenario without gas", gas, lambda d: d.pop("Gas")),
            ("wage beyond its range", base, lambda d: d["Costs"].update(OperatorsWage=1e308)),
            ("days beyond their range", base, lambda d: d["ServiceLoss"][0]["Events"][0].update(Days=2147483647)),
        ]
        for name, original, change in cases:
            with self.subTest(case=name):
                doc = json.loads(json.dumps(original))
                change(doc)
                self.assertNotEqual(list(self.validator.iter_errors(doc)), [])
                rc, _, stderr = run_cli("new", self.write_json("bad.json", doc), "--out",
                                        os.path.join(self.dir, "out"), database=self.db)
                self.assertIn(rc, (1, 2), stderr)


class Help(Folder):
    def test_help_per_command_and_description_on_standard_input(self):
        for words in (["help", "run"], ["run", "--help"], ["list", "-h"], ["help", "schema"]):
            with self.subTest(words=words):
                rc, stdout, stderr = run_cli(*words, database=self.db)
                self.assertEqual(rc, 0, stderr)
                self.assertIn("velta-cli", stdout)
                self.assertIn("  " + (words[1] if words[0] == "help" else words[0]) + " ", stdout)
                self.assertNotIn("baseline list", stdout)
        rc, _, stderr = run_cli("help", "frobnicate", database=self.db)
        self.assertEqual(rc, 2)

        example = os.path.join(ARGS.source, "examples", "dw-loss-of-assets.json")
        with open(example) as f:
            text = f.read()
        out = os.path.join(self.dir, "out")
        rc, _, stderr = run_cli("new", "-", "--out", out, database=self.db, stdin=text)
        self.assertEqual(rc, 0, stderr)
        self.assertEqual(len(glob.glob(os.path.join(out, "*.kda"))), 1)
        rc, _, stderr = run_cli("new", "-", "--out", out, database=self.db, stdin="{ not json")
        self.assertEqual(rc, 1)
        self.assertIn("invalid JSON at line 1", stderr)


class NewUser(Folder):
    """Descriptions a new user wrote from "list" and "schema" output alone:
    each is valid by the schema and runs on the first try."""

    def test_each_new_user_description_runs(self):
        fixtures = sorted(glob.glob(os.path.join(ARGS.source, "tests", "cli", "data", "new-user", "*.json")))
        self.assertEqual(len(fixtures), 3)
        rc, stdout, _ = run_cli("schema")
        self.assertEqual(rc, 0)
        try:
            import jsonschema
            validator = jsonschema.Draft202012Validator(json.loads(stdout))
        except ImportError:
            validator = None
        out = os.path.join(self.dir, "out")
        for fixture in fixtures:
            with self.subTest(fixture=os.path.basename(fixture)):
                with open(fixture) as f:
                    doc = json.load(f)
                if validator:
                    self.assertEqual([e.message for e in validator.iter_errors(doc)], [])
                rc, stdout, stderr = run_cli("new", fixture, "--out", out, "--run", "--json", "--no-workbook",
                                             database=self.db)
                self.assertEqual(rc, 0, stderr)
                results = json.loads(stdout)
                self.assertEqual(results["Name"], doc["Name"])
                for path, value in numbers(results):
                    self.assertTrue(value is not None and math.isfinite(value), f"{path} = {value}")


def structure(value):
    """The keys and kinds of a JSON document; a list by its first item."""
    if isinstance(value, dict):
        return {k: structure(v) for k, v in value.items()}
    if isinstance(value, list):
        return [structure(value[0])] if value else []
    if isinstance(value, bool):
        return "boolean"
    if isinstance(value, (int, float)):
        return "number"
    return "string" if isinstance(value, str) else "null"


class ResultFormat(Folder):
    """The result JSON keeps the structure its FormatVersion promises: a key
    renamed, moved or dropped without a new version fails here. After a
    deliberate change, raise kResultsFormatVersion and rewrite the fixture."""

    FIXTURE = ("tests", "cli", "data", "results-structure.json")

    def test_structure_per_scenario_kind_matches_its_version(self):
        with open(os.path.join(ARGS.source, *self.FIXTURE)) as f:
            fixture = json.load(f)
        for example, expected in fixture["Kinds"].items():
            with self.subTest(example=example):
                rc, stdout, stderr = run_cli("run", os.path.join(ARGS.source, "examples", example), "--json",
                                             "--no-workbook", "--out", self.dir, database=self.db)
                self.assertEqual(rc, 0, stderr)
                results = json.loads(stdout)
                self.assertEqual(results["FormatVersion"], fixture["FormatVersion"])
                self.assertEqual(structure(results), expected)
                self.assertRegex(results["RunDate"], r"^\d{4}-\d{2}-\d{2}$")
                self.assertFalse(any(k.startswith("Get") for k in json.dumps(structure(results)).split('"')))

    def test_single_precision_answers_are_their_shortest_text(self):
        rc, stdout, stderr = run_cli("run", os.path.join(ARGS.source, "examples", "dw-loss-of-assets.json"), "--json",
                                     "--no-workbook", "--out", self.dir, database=self.db)
        self.assertEqual(rc, 0, stderr)
        report = json.loads(stdout)["ServiceLossReport"]
        self.assertEqual([r["PercentAffected"] for r in report[:3]], [0.4, 0.4, 0.1])
        self.assertNotIn("0.4000000", stdout)


class Describe(Folder):
    def test_describe_then_new_gives_an_equal_file_for_every_example(self):
        for example in examples():
            with self.subTest(example=os.path.basename(example)):
                first, second = os.path.join(self.dir, "first"), os.path.join(self.dir, "second")
                rc, _, stderr = run_cli("new", example, "--out", first, database=self.db)
                self.assertEqual(rc, 0, stderr)
                [kda] = glob.glob(os.path.join(first, "*.kda"))
                rc, described, stderr = run_cli("describe", kda, database=self.db)
                self.assertEqual(rc, 0, stderr)
                rc, _, stderr = run_cli("new", "-", "--out", second, database=self.db, stdin=described)
                self.assertEqual(rc, 0, stderr)
                with open(kda, "rb") as a, open(os.path.join(second, os.path.basename(kda)), "rb") as b:
                    self.assertEqual(a.read(), b.read())
                shutil.rmtree(first)
                shutil.rmtree(second)
        rc, _, stderr = run_cli("describe", os.path.join(self.dir, "missing.kda"), database=self.db)
        self.assertEqual(rc, 1)


class BatchNames(Folder):
    def test_inputs_of_one_name_get_distinct_workbooks_and_foreign_folders_survive(self):
        with open(os.path.join(ARGS.source, "examples", "dw-loss-of-assets.json")) as f:
            base = json.load(f)
        a, b = os.path.join(self.dir, "a"), os.path.join(self.dir, "b")
        os.makedirs(a)
        os.makedirs(b)
        # "x.kda.json" writes x.xlsx as "x.json" does unless it is numbered.
        for path in [os.path.join(a, "x.json"), os.path.join(a, "x.kda.json"), os.path.join(b, "x.json"),
                     os.path.join(b, "x-2.json")]:
            with open(path, "w") as f:
                json.dump(base, f)
        out = os.path.join(self.dir, "out")
        for folder in ["Tempdir", ".velta-batch-0"]:
            os.makedirs(os.path.join(out, folder))
            with open(os.path.join(out, folder, "keep.txt"), "w") as f:
                f.write("the planner's")
        rc, _, stderr = run_cli("batch", a, b, "--out", out, "--jobs", "2", database=self.db)
        self.assertEqual(rc, 0, stderr)
        with open(os.path.join(out, "summary.csv"), newline="", encoding="utf-8") as f:
            rows = list(csv.DictReader(f))
        books = [r["Workbook"] for r in rows]
        self.assertEqual(len(set(books)), 4, books)
        self.assertEqual(sorted(p for p in os.listdir(out) if p.endswith(".xlsx")),
                         ["x-2-2.xlsx", "x-2.xlsx", "x-3.xlsx", "x.xlsx"])
        for folder in ["Tempdir", ".velta-batch-0"]:
            with open(os.path.join(out, folder, "keep.txt")) as f:
                self.assertEqual(f.read(), "the planner's")
        self.assertEqual([p for p in os.listdir(out) if p.startswith(".velta-")], [".velta-batch-0"])

    def test_inputs_run_in_byte_order_of_names_and_take_the_first_free_number(self):
        with open(os.path.join(ARGS.source, "examples", "dw-loss-of-assets.json")) as f:
            text = f.read()
        for name in ["a/x.json", "a/x-2.json", "a/B.json", "a/b.json", "a/x y.json", "a/é.json", "a/notes.txt",
                     "b/x.json", "b/x-2.json", "b/x-3.json", "b/.x.json", "c/x-2.json", "c/x.json", "x.json"]:
            os.makedirs(os.path.join(self.dir, os.path.dirname(name)), exist_ok=True)
            with open(os.path.join(self.dir, name), "w", encoding="utf-8") as f:
                f.write(text)
        # A folder as the planner wrote it, a file between folders, and a
        # folder given twice: input as the summary shows it, its workbook.
        expected = [("a/B.json", "B"), ("a/b.json", "b"), ("a/x y.json", "x y"), ("a/x-2.json", "x-2"),
                    ("a/x.json", "x"), ("a/é.json", "é"),
                    ("./b//.x.json", ".x"), ("./b//x-2.json", "x-2-2"), ("./b//x-3.json", "x-3"),
                    ("./b//x.json", "x-4"),
                    ("x.json", "x-5"),
                    ("c/x-2.json", "x-2-3"), ("c/x.json", "x-6"),
                    ("a/B.json", "B-2"), ("a/b.json", "b-2"), ("a/x y.json", "x y-2"), ("a/x-2.json", "x-2-4"),
                    ("a/x.json", "x-7"), ("a/é.json", "é-2")]
        out = os.path.join(self.dir, "out")
        p = subprocess.run([ARGS.cli, "--database", self.db, "--user-data", user_data(self.db), "batch", "a/",
                            "./b//", "x.json", "c", "a", "--out", out, "--jobs", "2", "--quiet"],
                           capture_output=True, text=True, cwd=self.dir, timeout=240)
        self.assertEqual(p.returncode, 0, p.stderr)
        with open(os.path.join(out, "summary.csv"), newline="", encoding="utf-8") as f:
            rows = list(csv.DictReader(f))
        self.assertEqual([(r["Input"], os.path.basename(r["Workbook"])) for r in rows],
                         [(i, w + ".xlsx") for i, w in expected])
        self.assertEqual(sorted(p for p in os.listdir(out) if p.endswith(".xlsx")),
                         sorted(w + ".xlsx" for _, w in expected))

    def test_a_second_batch_into_the_same_folder_is_refused_and_writes_nothing(self):
        import fcntl
        with open(os.path.join(ARGS.source, "examples", "dw-loss-of-assets.json")) as f:
            base = json.load(f)
        inputs = os.path.join(self.dir, "in")
        os.makedirs(inputs)
        for i in range(8):
            with open(os.path.join(inputs, f"a{i}.json"), "w") as f:
                json.dump(dict(base, Name=f"Study {i}"), f)
        out = os.path.join(self.dir, "out")
        os.makedirs(out)
        with open(os.path.join(out, "summary.csv"), "w") as f:
            f.write("an earlier summary\n")
        # Another batch holds the folder: this one is refused at once.
        holder = os.open(out, os.O_RDONLY)
        try:
            fcntl.flock(holder, fcntl.LOCK_EX | fcntl.LOCK_NB)
            rc, _, stderr = run_cli("batch", inputs, "--out", out, database=self.db)
        finally:
            os.close(holder)
        self.assertEqual(rc, 1)
        self.assertIn(f'Another batch is writing into the folder "{out}"; nothing was written.', stderr)
        self.assertEqual(os.listdir(out), ["summary.csv"])
        with open(os.path.join(out, "summary.csv")) as f:
            self.assertEqual(f.read(), "an earlier summary\n")

        # Two real batches started together: whichever loses the race is
        # refused; the folder holds one whole batch, never a mixture.
        cmd = [ARGS.cli, "--database", self.db, "--user-data", user_data(self.db), "batch", inputs, "--out", out,
               "--jobs", "1", "--quiet"]
        procs = [subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True) for _ in range(2)]
        outcomes = [(p.wait(timeout=240), p.stderr.read()) for p in procs]
        for p in procs:
            p.stdout.close()
            p.stderr.close()
        self.assertIn(0, [rc for rc, _ in outcomes], outcomes)
        for rc, stderr in outcomes:
            if rc != 0:
                self.assertEqual(rc, 1)
                self.assertIn("Another batch is writing into the folder", stderr)
        with open(os.path.join(out, "summary.csv"), newline="", encoding="utf-8") as f:
            rows = list(csv.DictReader(f))
        self.assertEqual(sorted(os.path.basename(r["Workbook"]) for r in rows), [f"a{i}.xlsx" for i in range(8)])
        self.assertEqual(sorted(p for p in os.listdir(out) if p.endswith(".xlsx")), [f"a{i}.xlsx" for i in range(8)])
        for i in range(8):
            with self.subTest(workbook=i):
                self.assertEqual(workbook_cells(os.path.join(out, f"a{i}.xlsx"))["Baseline Summary"][0], "visible")
        self.assertEqual([p for p in os.listdir(out) if p.startswith(".velta-")], [])


class Surroundings(Folder):
    """What lies around a run: the log, the bookkeeping, the database's
    other users and the disk. None of it may stop a run that can finish, and
    a write that fails keeps the earlier file and names the new one."""

    def program_copy(self):
        """velta-cli in a program folder of its own, beside copies of what
        the built one reads, so that its log and bookkeeping can be spoilt."""
        folder = os.path.join(self.dir, "program")
        os.makedirs(folder)
        built = os.path.dirname(ARGS.cli)
        for entry in ("XLTemplate", "Maps"):
            shutil.copytree(os.path.join(built, entry), os.path.join(folder, entry))
        cli = os.path.join(folder, "velta-cli")
        shutil.copy2(ARGS.cli, cli)
        return folder, cli

    def run_program(self, cli, *words, **kwargs):
        cmd = [cli, "--database", self.db, "--user-data", user_data(self.db)] + [str(w) for w in words]
        p = subprocess.run(cmd, capture_output=True, text=True, timeout=240, **kwargs)
        return p.returncode, p.stdout, p.stderr

    def test_a_log_or_bookkeeping_that_cannot_be_written_does_not_stop_a_run(self):
        folder, cli = self.program_copy()
        # Directories where the files should be: no one, root included, can write them.
        os.makedirs(os.path.join(folder, "log.txt"))
        os.makedirs(os.path.join(folder, "lastpath.txt"))
        out = os.path.join(self.dir, "out")
        for example in ("chlorine-one-ton-cylinder.json", "ww-coastal-plant.json"):
            with self.subTest(example=example):
                rc, _, stderr = self.run_program(cli, "new", os.path.join(ARGS.source, "examples", example), "--out", out)
                self.assertEqual(rc, 0, stderr)
                name = json.load(open(os.path.join(ARGS.source, "examples", example)))["Name"]
                rc, _, stderr = self.run_program(cli, "run", os.path.join(out, name + ".kda"))
                self.assertEqual(rc, 0, stderr)
                self.assertTrue(os.path.isfile(os.path.join(out, name + ".xlsx")))
        # A terminal that is gone: the error stream closed.
        rc = subprocess.run([cli, "--database", self.db, "--user-data", user_data(self.db), "run",
                             os.path.join(ARGS.source, "examples", "dw-loss-of-assets.json"),
                             "--out", os.path.join(self.dir, "closed")], stdout=subprocess.DEVNULL,
                            preexec_fn=lambda: os.close(2), timeout=240).returncode
        self.assertEqual(rc, 0)
        self.assertEqual(len(glob.glob(os.path.join(self.dir, "closed", "*.xlsx"))), 1)

    def test_a_brief_write_lock_on_the_database_is_waited_for(self):
        import threading
        example = os.path.join(ARGS.source, "examples", "dw-loss-of-assets.json")
        for database in (self.db, user_data(self.db)):
            with self.subTest(database=os.path.basename(database)):
                run_cli("baseline", "list", database=self.db)  # makes the planner's file
                holder = sqlite3.connect(database, isolation_level=None, check_same_thread=False)
                holder.execute("BEGIN EXCLUSIVE")
                release = threading.Timer(1.5, lambda: holder.execute("COMMIT"))
                release.start()
                start = time.monotonic()
                rc, _, stderr = run_cli("run", example, "--no-workbook", "--out", self.dir, database=self.db)
                waited = time.monotonic() - start
                release.join()
                holder.close()
                self.assertEqual(rc, 0, stderr)
                self.assertNotIn("locked", stderr)
                self.assertGreater(waited, 1.0)  # it met the lock and waited, not missed it

    def test_a_full_disk_keeps_the_earlier_files_and_names_the_file(self):
        import resource
        import signal

        def limited_to(size):
            def limit():
                # Writes past the size fail as on a full disk (EFBIG, not a signal).
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
            return limit

        example = os.path.join(ARGS.source, "examples", "dw-loss-of-assets.json")
        name = json.load(open(example))["Name"]
        stored = self.write_json("stored.json", dict(json.load(open(example))["Baseline"], SystemType="Drinking Water",
                                                     BaselineName="Stored"))
        self.assertEqual(run_cli("baseline", "import", stored, database=self.db)[0], 0)
        out = os.path.join(self.dir, "out")
        os.makedirs(out)
        cases = [
            (["run", example, "--out", out], 40 * 1024, name + ".xlsx"),
            (["baseline", "export", "Stored", "--out", os.path.join(out, "Stored.json")], 200, "Stored.json"),
        ]
        for words, size, file in cases:
            with self.subTest(command=words[0]):
                target = os.path.join(out, file)
                with open(target, "wb") as f:
                    f.write(b"the earlier file")
                p = subprocess.run([ARGS.cli, "--database", self.db, "--user-data", user_data(self.db)] + words,
                                   capture_output=True, text=True, timeout=240, preexec_fn=limited_to(size))
                self.assertEqual(p.returncode, 1, p.stderr)
                self.assertIn(file, p.stderr)
                with open(target, "rb") as f:
                    self.assertEqual(f.read(), b"the earlier file")
        # Nothing half-written is left beside the earlier files.
        self.assertEqual(sorted(os.listdir(out)), sorted([name + ".xlsx", "Stored.json"]))


class Study(Folder):
    """velta-cli study: samples through the same engine as run, repeatable
    draws, grids, ranges that match the distributions, and refused
    descriptions."""

    def base(self, name="chlorine-one-ton-cylinder.json"):
        with open(os.path.join(ARGS.source, "examples", name)) as f:
            return json.load(f)

    def study(self, doc, out="out", *extra):
        out = os.path.join(self.dir, out)
        rc, stdout, stderr = run_cli("study", self.write_json("study.json", doc), "--out", out, "--quiet", *extra,
                                     database=self.db)
        return rc, out, stderr

    def samples(self, out):
        with open(os.path.join(out, "samples.jsonl"), encoding="utf-8") as f:
            return [json.loads(line) for line in f]

    def test_every_input_fixed_gives_the_base_results_from_a_description_and_from_a_saved_file(self):
        base = self.write_json("base.json", self.base())
        rc, stdout, stderr = run_cli("run", base, "--out", os.path.join(self.dir, "run"), "--json", "--no-workbook",
                                     database=self.db)
        self.assertEqual(rc, 0, stderr)
        expected = json.loads(stdout)
        expected["TotalCostToUtility"] = expected["TotalOperatingLoss"] + expected["InfrastructureCost"]
        rc, _, stderr = run_cli("new", base, "--out", os.path.join(self.dir, "kda"), database=self.db)
        self.assertEqual(rc, 0, stderr)
        kda = os.path.join(self.dir, "kda", expected["Name"] + ".kda")
        fixed = [{"Field": "Gas.DaysEvacuated", "Values": [2]},
                 {"Field": "ServiceLoss[0].Events[0].PctAffected", "Discrete": [{"Value": 8, "Weight": 1}]},
                 {"Field": "Gas.DamageType", "Values": ["Rapid hazardous gas release"]}]
        for source in (base, kda):
            for method in ({"Method": "Grid"}, {"Method": "MonteCarlo", "Samples": 3, "Seed": 7}):
                with self.subTest(base=os.path.basename(source), method=method["Method"]):
                    rc, out, stderr = self.study(dict({"Name": "fixed", "Base": source, "Inputs": fixed}, **method))
                    self.assertEqual(rc, 0, stderr)
                    rows = self.samples(out)
                    self.assertEqual(len(rows), 1 if method["Method"] == "Grid" else 3)
                    for row in rows:
                        self.assertEqual(row["Status"], "ok", row["Message"])
                        for key, value in row["Results"].items():
                            self.assertEqual(value, expected[key], key)

    def test_the_same_seed_gives_the_same_files_with_one_and_two_jobs(self):
        doc = {"Name": "seeded", "Base": self.write_json("base.json", self.base()), "Method": "MonteCarlo",
               "Samples": 60, "Seed": 12345,
               "Inputs": [{"Field": "Gas.PopulationDensity", "Normal": {"Mean": 4000, "StdDev": 2000}},
                          {"Field": "Gas.DaysEvacuated", "Triangular": {"Min": 0, "Mode": 2, "Max": 6}},
                          {"Field": "Gas.DamageType", "Discrete": [{"Value": "Slow hazardous gas release", "Weight": 1},
                                                                   {"Value": "Rapid hazardous gas release", "Weight": 1}]}]}
        outs = []
        for jobs in ("1", "2"):
            rc, out, stderr = self.study(doc, "out" + jobs, "--jobs", jobs)
            self.assertEqual(rc, 0, stderr)
            outs.append(out)
        for name in ("samples.csv", "samples.jsonl"):
            with open(os.path.join(outs[0], name), "rb") as a, open(os.path.join(outs[1], name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)
        for part in ("xl/worksheets/sheet1.xml", "xl/worksheets/sheet3.xml", "xl/charts/chart1.xml", "xl/charts/chart2.xml"):
            self.assertEqual(package_part(os.path.join(outs[0], "study.xlsx"), part),
                             package_part(os.path.join(outs[1], "study.xlsx"), part), part)
        rows = self.samples(outs[0])
        self.assertEqual([r["Sample"] for r in rows], list(range(1, 61)))
        # The draws really vary, and another seed draws others.
        self.assertGreater(len({r["Inputs"]["Gas.PopulationDensity"] for r in rows}), 55)
        self.assertEqual({r["Inputs"]["Gas.DamageType"] for r in rows},
                         {"Slow hazardous gas release", "Rapid hazardous gas release"})
        rc, out, stderr = self.study(dict(doc, Seed=54321), "other")
        self.assertEqual(rc, 0, stderr)
        self.assertNotEqual([r["Inputs"] for r in self.samples(out)], [r["Inputs"] for r in rows])

    def test_a_three_by_three_grid_gives_nine_rows_with_those_inputs(self):
        doc = {"Name": "grid", "Base": self.write_json("base.json", self.base()), "Method": "Grid",
               "Inputs": [{"Field": "Gas.DaysEvacuated", "Range": {"From": 1, "To": 3, "Step": 1}},
                          {"Field": "ServiceLoss[0].Events[0].PctAffected", "Values": [5, 10.5, 20]}]}
        rc, out, stderr = self.study(doc)
        self.assertEqual(rc, 0, stderr)
        with open(os.path.join(out, "samples.csv"), newline="", encoding="utf-8") as f:
            rows = list(csv.DictReader(f))
        self.assertEqual(len(rows), 9)
        pairs = [(float(r["Gas.DaysEvacuated"]), float(r["ServiceLoss[0].Events[0].PctAffected"])) for r in rows]
        self.assertEqual(pairs, [(d, p) for d in (1, 2, 3) for p in (5, 10.5, 20)])
        self.assertEqual({r["Status"] for r in rows}, {"ok"})
        # Each answer moves what it should: more days evacuated, more cost.
        costs = {pair: float(r["TotalCostToUtility"]) for pair, r in zip(pairs, rows)}
        self.assertLess(costs[(1, 5)], costs[(3, 5)])
        self.assertLess(costs[(1, 5)], costs[(1, 20)])

    def test_percentiles_of_a_linear_result_match_the_distributions(self):
        # The one-time cost adds one for one to the change in operating
        # costs, so that result's percentiles are the distribution's, shifted.
        base = self.base()
        fixed = base["Costs"]["OneTimeOther"]
        rc, stdout, stderr = run_cli("run", self.write_json("base.json", base), "--out", os.path.join(self.dir, "run"),
                                     "--json", "--no-workbook", database=self.db)
        self.assertEqual(rc, 0, stderr)
        offset = json.loads(stdout)["ChangeInOperatingExpenses"] - fixed
        n = 1500
        tri = lambda p, a, c, b: a + math.sqrt(p * (b - a) * (c - a)) if p < (c - a) / (b - a) else \
            b - math.sqrt((1 - p) * (b - a) * (b - c))
        z = {0.05: -1.6448536269514722, 0.5: 0.0, 0.95: 1.6448536269514722}
        cases = [
            ("uniform", {"Uniform": {"Min": 0, "Max": 200000}}, lambda p: 200000 * p, lambda p: 200000),
            ("triangular", {"Triangular": {"Min": 0, "Mode": 50000, "Max": 200000}}, lambda p: tri(p, 0, 50000, 200000),
             lambda p: 1 / (2 / 200000 * (tri(p, 0, 50000, 200000) / 50000 if p < 0.25 else
                                           (200000 - tri(p, 0, 50000, 200000)) / 150000))),
            ("normal", {"Normal": {"Mean": 100000, "StdDev": 20000}}, lambda p: 100000 + 20000 * z[p],
             lambda p: 20000 * math.sqrt(2 * math.pi) * math.exp(z[p] ** 2 / 2)),
        ]
        for name, dist, quantile, inverse_density in cases:
            with self.subTest(distribution=name):
                doc = {"Name": name, "Base": self.write_json("base.json", base), "Method": "MonteCarlo",
                       "Samples": n, "Seed": 99, "Inputs": [dict({"Field": "Costs.OneTimeOther"}, **dist)]}
                rc, out, stderr = self.study(doc, name, "--jobs", "2")
                self.assertEqual(rc, 0, stderr)
                values = sorted(r["Results"]["ChangeInOperatingExpenses"] - offset for r in self.samples(out))
                self.assertEqual(len(values), n)
                for p in (0.05, 0.5, 0.95):
                    rank = p * (n - 1)
                    lo = int(rank)
                    got = values[lo] + (rank - lo) * (values[lo + 1] - values[lo])
                    # Four standard errors of a sample quantile.
                    tolerance = 4 * math.sqrt(p * (1 - p) / n) * inverse_density(p)
                    self.assertAlmostEqual(got, quantile(p), delta=tolerance, msg=f"{name} {p}")
                # The workbook's percentiles are the same figures.
                import openpyxl
                ws = openpyxl.load_workbook(os.path.join(out, "study.xlsx"))["Results"]
                row = next(r for r in ws.iter_rows(values_only=True) if r[0] == "Change in operating costs ($)")
                self.assertAlmostEqual(row[3] - offset, quantile(0.05), delta=4 * math.sqrt(0.0475 / n) * inverse_density(0.05))

    def test_the_workbook_names_seed_count_and_version_and_libreoffice_draws_its_charts(self):
        doc = {"Name": "charts", "Base": self.write_json("base.json", self.base()), "Method": "MonteCarlo",
               "Samples": 40, "Seed": 3,
               "Inputs": [{"Field": "Gas.DaysEvacuated", "Uniform": {"Min": 1, "Max": 4}},
                          {"Field": "ServiceLoss[0].Events[0].Days", "Values": [1, 5, 9]}]}
        rc, out, stderr = self.study(doc)
        self.assertEqual(rc, 0, stderr)
        book = os.path.join(out, "study.xlsx")
        import openpyxl
        wb = openpyxl.load_workbook(book)
        self.assertEqual(wb.sheetnames, ["Results", "Inputs", "Tornado", "Histogram"])
        cells = {r[0]: r[1] for r in wb["Results"].iter_rows(values_only=True) if r and r[0]}
        self.assertEqual(cells["Seed"], 3)
        self.assertEqual(cells["Samples run"], 40)
        _, version, _ = run_cli("--version")
        self.assertEqual(cells["Program version"], "VELTA " + version.split(" ", 1)[1].strip())
        counts = [r[3] for r in wb["Histogram"].iter_rows(min_row=4, values_only=True) if isinstance(r[3], int)]
        self.assertEqual(sum(counts), 40)
        tornado = [r[0] for r in wb["Tornado"].iter_rows(min_row=5, max_row=6, values_only=True)]
        self.assertEqual(sorted(t.split(" ")[0] for t in tornado), ["Gas.DaysEvacuated", "ServiceLoss[0].Events[0].Days"])
        for tool in ("libreoffice", "pdftotext"):
            self.assertTrue(shutil.which(tool), f"{tool} is needed (tools/install-deps.sh)")
        profile = os.path.join(self.dir, "lo-profile")
        subprocess.run(["libreoffice", f"-env:UserInstallation=file://{profile}", "--headless", "--convert-to",
                        "pdf", "--outdir", self.dir, book], capture_output=True, check=True, timeout=180)
        text = subprocess.run(["pdftotext", os.path.join(self.dir, "study.pdf"), "-"], capture_output=True, text=True,
                              check=True).stdout
        # The chart titles are drawn only when the charts are.
        for title in ("Total cost to the utility: change from the base", "Total cost to the utility: samples per range"):
            self.assertIn(title, text)

    def test_refused_studies_name_the_field_and_write_nothing(self):
        base = self.write_json("base.json", self.base())
        good = {"Name": "s", "Base": base, "Method": "MonteCarlo", "Samples": 5, "Seed": 1,
                "Inputs": [{"Field": "Gas.DaysEvacuated", "Uniform": {"Min": 1, "Max": 3}}]}
        def change(inputs=None, **top):
            doc = dict(good, **top)
            if inputs is not None:
                doc["Inputs"] = inputs
            return doc
        cases = [
            ("unknown field", change([{"Field": "Gas.Days", "Values": [1]}]), "Inputs[0].Field"),
            ("text field", change([{"Field": "Gas.PlumeCity", "Values": ["X"]}]), "Inputs[0].Field"),
            ("missing list item", change([{"Field": "Assets[3].Cost", "Values": [1]}]), "Inputs[0].Field"),
            ("percent above 100", change([{"Field": "ServiceLoss[0].Events[0].PctAffected", "Uniform": {"Min": 5, "Max": 120}}]),
             "Inputs[0].Uniform.Max"),
            ("fraction of a whole field", change([{"Field": "Gas.DaysEvacuated", "Values": [1.5]}]), "Inputs[0].Values[0]"),
            ("unknown choice", change([{"Field": "Gas.DamageType", "Values": ["Explosion"]}]), "Inputs[0].Values[0]"),
            ("distribution of a choice", change([{"Field": "Gas.DamageType", "Uniform": {"Min": 0, "Max": 1}}]),
             "Inputs[0].Uniform"),
            ("two ways", change([{"Field": "Gas.DaysEvacuated", "Values": [1], "Uniform": {"Min": 1, "Max": 2}}]),
             "Inputs[0].Uniform"),
            ("mode outside", change([{"Field": "Gas.DaysEvacuated", "Triangular": {"Min": 1, "Mode": 9, "Max": 3}}]),
             "Inputs[0].Triangular.Mode"),
            ("weights of nothing", change([{"Field": "Gas.DamageType", "Discrete": [
                {"Value": "Slow hazardous gas release", "Weight": 0}]}]), "Inputs[0].Discrete"),
            ("grid of a distribution", change(Method="Grid", Samples=None, Seed=None), "Inputs[0]"),
            ("no seed", change(Seed=None), "Seed"),
            ("no samples", change(Samples=0), "Samples"),
            ("varied twice", change([good["Inputs"][0], good["Inputs"][0]]), "Inputs[1].Field"),
            ("missing base", change(Base=os.path.join(self.dir, "nothing.json")), "nothing.json"),
        ]
        for name, doc, field in cases:
            with self.subTest(name):
                doc = {k: v for k, v in doc.items() if v is not None}
                rc, out, stderr = self.study(doc, "out-" + name.replace(" ", "-"))
                self.assertEqual(rc, 1, stderr)
                self.assertIn(field, stderr)
                self.assertFalse(os.path.exists(out), name)

    def test_a_sample_the_reader_refuses_is_a_failed_row_and_the_others_run(self):
        # Zero days of an event is refused as the window refuses it.
        doc = {"Name": "some fail", "Base": self.write_json("base.json", self.base()), "Method": "Grid",
               "Inputs": [{"Field": "ServiceLoss[0].Events[0].Days", "Values": [0, 3]}]}
        rc, out, stderr = self.study(doc)
        self.assertEqual(rc, 1, stderr)
        rows = self.samples(out)
        self.assertEqual([r["Status"] for r in rows], ["failed", "ok"])
        self.assertIn("number of days", rows[0]["Message"])
        self.assertIsNone(rows[0]["Results"]["TotalCostToUtility"])
        self.assertTrue(os.path.exists(os.path.join(out, "study.xlsx")))

    def test_workbooks_per_sample_come_with_the_description_that_reruns_the_sample(self):
        doc = {"Name": "books", "Base": self.write_json("base.json", self.base()), "Method": "Grid",
               "Inputs": [{"Field": "Gas.DaysEvacuated", "Values": [1, 4]}]}
        rc, out, stderr = self.study(doc, "out", "--workbooks", "--jobs", "2")
        self.assertEqual(rc, 0, stderr)
        books = os.path.join(out, "workbooks")
        self.assertEqual(sorted(os.listdir(books)), ["sample-000001.json", "sample-000001.xlsx",
                                                     "sample-000002.json", "sample-000002.xlsx"])
        for row in self.samples(out):
            name = os.path.join(books, "sample-%06d.json" % row["Sample"])
            rc, stdout, stderr = run_cli("run", name, "--out", os.path.join(self.dir, "rerun"), "--json",
                                         "--no-workbook", database=self.db)
            self.assertEqual(rc, 0, stderr)
            rerun = json.loads(stdout)
            self.assertEqual(rerun["RegionalOutputLoss"], row["Results"]["RegionalOutputLoss"])
            self.assertEqual(rerun["TotalOperatingLoss"], row["Results"]["TotalOperatingLoss"])

    def test_the_study_schema_accepts_the_shipped_study_and_is_shipped(self):
        try:
            import jsonschema
        except ImportError:
            self.skipTest("python3-jsonschema is not installed")
        rc, stdout, stderr = run_cli("schema", "study")
        self.assertEqual(rc, 0, stderr)
        schema = json.loads(stdout)
        jsonschema.Draft202012Validator.check_schema(schema)
        with open(os.path.join(os.path.dirname(ARGS.cli), "velta-study.schema.json")) as f:
            self.assertEqual(json.load(f), schema)
        with open(os.path.join(ARGS.source, "examples", "studies", "chlorine-uncertainty.json")) as f:
            shipped = json.load(f)
        validator = jsonschema.Draft202012Validator(schema)
        self.assertEqual(list(validator.iter_errors(shipped)), [])
        self.assertNotEqual(list(validator.iter_errors(dict(shipped, Method="Grid"))), [])
        self.assertNotEqual(list(validator.iter_errors(dict(shipped, Inputs=[{"Field": "Gas.DaysEvacuated"}]))), [])


class PlumeModule(Folder):
    """The command line draws a gas release's map itself: no run, the
    drawing ones included, loads Qt."""

    def loaded_libraries(self, *words, cli=None):
        env = dict(os.environ, LD_DEBUG="libs")
        env.pop("DISPLAY", None)
        cmd = [cli or ARGS.cli, *[str(w) for w in words]]
        p = subprocess.run(cmd, capture_output=True, text=True, env=env, timeout=240)
        self.assertEqual(p.returncode, 0, p.stderr[-2000:])
        return set(re.findall(r"calling init: (\S+)", p.stderr))

    def test_no_run_loads_qt(self):
        gas = [e for e in examples() if json.load(open(e))["ScenarioType"] == "Hazardous Gas"]
        other = [e for e in examples() if json.load(open(e))["ScenarioType"] != "Hazardous Gas"]
        out = os.path.join(self.dir, "out")
        databases = ["--database", self.db, "--user-data", user_data(self.db)]
        for words in (["--version"], [*databases, "run", other[0], "--out", out],
                      [*databases, "run", gas[0], "--out", out]):
            with self.subTest(words=words[-3:]):
                libraries = self.loaded_libraries(*words)
                self.assertTrue(libraries, "LD_DEBUG listed no libraries")
                self.assertEqual([x for x in libraries if "libQt6" in x or "fontconfig" in x], [])
        # The gas run did draw its map into the workbook.
        workbook = os.path.join(out, json.load(open(gas[0]))["Name"] + ".xlsx")
        self.assertNotEqual(package_part(workbook, "xl/media/image1.jpeg"), template_part("xl/media/image1.jpeg"))


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--database", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("group")
    ARGS = parser.parse_args()
    # A command run without --user-data must not reach the planner's real data.
    os.environ["XDG_DATA_HOME"] = tempfile.mkdtemp(prefix="velta-xdg-")
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(globals()[ARGS.group])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    shutil.rmtree(os.environ["XDG_DATA_HOME"], ignore_errors=True)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
