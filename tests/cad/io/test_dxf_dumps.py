#!/usr/bin/python3
"""Tests of the cross-check's Python side: ezdxf's dump of the fixtures
(tests/data/cad/dxf) and the comparer's tolerances and matching rules.

Exit code 77 (a skip for CTest) when ezdxf is not installed."""
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "..", "data", "cad", "dxf")
sys.path.insert(0, HERE)

try:
    import ezdxf  # noqa: F401
except ImportError:
    print("python3-ezdxf is not installed: skipped")
    sys.exit(77)

import compare_dumps  # noqa: E402
import ezdxf_dump  # noqa: E402

ALL_KINDS = {"LINE", "POINT", "CIRCLE", "ARC", "ELLIPSE", "POLYLINE", "SPLINE", "SOLID", "3DFACE", "TEXT",
             "MTEXT", "INSERT", "DIMENSION", "LEADER", "IMAGE", "HATCH"}
R12_KINDS = {"LINE", "POINT", "CIRCLE", "ARC", "POLYLINE", "SOLID", "3DFACE", "TEXT", "INSERT", "DIMENSION"}


def dump(name):
    return ezdxf_dump.dump(os.path.join(FIXTURES, name))


class FixtureDumps(unittest.TestCase):
    def test_a_header_with_a_stray_end_is_read_by_the_recover_mode(self):
        # The header ends, goes on with a variable, ends again: ezdxf's
        # reader refuses it, its recover mode reads the line after it.
        text = ("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n9\n$DIMASZ\n40\n2.5\n0\nENDSEC\n"
                "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n5\n0\nENDSEC\n0\nEOF\n")
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "stray.dxf")
            with open(path, "w", encoding="ascii") as f:
                f.write(text)
            with self.assertRaises(ezdxf.DXFStructureError):
                ezdxf.readfile(path)
            d = compare_dumps.parse(ezdxf_dump.dump(path))
        self.assertEqual(d["counts"], {"LINE": 1})
        self.assertEqual(d["extents"], (0.0, 0.0, 0.0, 10.0, 5.0, 0.0))

    def test_every_fixture_holds_every_kind_of_its_release(self):
        for name, kinds in (("r12.dxf", R12_KINDS), ("r12_nohandles.dxf", R12_KINDS), ("r2000.dxf", ALL_KINDS),
                            ("r2004_cp1251.dxf", ALL_KINDS), ("r2013_utf8.dxf", ALL_KINDS)):
            with self.subTest(name):
                d = compare_dumps.parse(dump(name))
                self.assertEqual(set(d["counts"]), kinds)
                # A trace is read as a solid: the fixture's solid and trace.
                self.assertNotIn("TRACE", d["counts"])
                self.assertEqual(d["counts"]["SOLID"], 2)
                self.assertEqual(d["counts"]["INSERT"], 2)
                self.assertTrue(d["curved"])
                self.assertIsNotNone(d["extents"])

    def test_hatch_boundaries_are_dumped_edge_by_edge(self):
        # hatch_r2010.dxf: a square of line, spline (with fit points), line,
        # line: one path of four edges, the spline cubic with 4 control
        # points and 8 knots; the seed points are no part of it.
        d = compare_dumps.parse(dump("hatch_r2010.dxf"))
        first = d["entities"][0]
        self.assertEqual(first["kind"], "HATCH")
        numbers = [v[0] for t, v in first["items"] if t == "N"]
        self.assertEqual(numbers[:3], [1, 4, 1])
        self.assertEqual(numbers[3:8], [4, 3, 4, 8, 0])
        self.assertEqual(d["counts"]["HATCH"], 7)

    def test_cyrillic_texts_and_layers_read_the_same_from_cp1251_and_utf8(self):
        a, b = compare_dumps.parse(dump("r2004_cp1251.dxf")), compare_dumps.parse(dump("r2013_utf8.dxf"))
        self.assertIn("СТЕНЫ", a["layers"])
        self.assertEqual(a["layers"], b["layers"])
        texts = lambda d: [v for e in d["entities"] for t, v in e["items"] if t == "T"]
        self.assertIn("Привет, мир", texts(a))
        self.assertIn("NAME=Точка 1", texts(a))
        self.assertEqual(texts(a), texts(b))

    def test_release_12_without_handles_is_matched_in_file_order(self):
        with_handles, without = dump("r12.dxf"), dump("r12_nohandles.dxf")
        self.assertTrue(all(e["handle"] != "-" for e in compare_dumps.parse(with_handles)["entities"]))
        self.assertTrue(all(e["handle"] == "-" for e in compare_dumps.parse(without)["entities"]))
        # The same drawing: matched in order, it compares equal.
        self.assertEqual(compare_dumps.compare(with_handles, without), [])

    def test_true_colours_multiple_inserts_traces_and_dimension_twins(self):
        d = compare_dumps.parse(dump("colours_arrays.dxf"))
        self.assertEqual(d["counts"], {"CIRCLE": 1, "INSERT": 2, "LINE": 2, "SOLID": 2})
        self.assertEqual([e["colour"] for e in d["entities"] if e["colour"]], ["00a050", "1428c8"])
        self.assertEqual(d["colours"], {"ORANGE": "ff8000"})
        # The 3 x 4 cells, turned 30 degrees and scaled 2, reach past x 39.
        self.assertGreater(d["extents"][3], 39)
        rendered = dump("dims_rendered.dxf")
        self.assertEqual(compare_dumps.parse(rendered)["counts"], {"DIMENSION": 9})
        # A twin compares our extents with the dimensions we built (XB).
        ours = rendered.replace("\nX ", "\nX empty\nXB ", 1)
        self.assertEqual(compare_dumps.compare(ours, rendered, extents_absolute=0.011), [])
        self.assertNotEqual(compare_dumps.compare(ours, rendered), [])
        # A true colour that differs is a fault; ours may name colours ezdxf does not.
        other = rendered.replace("E 30 DIMENSION DIMS\n", "E 30 DIMENSION DIMS\nK 123456\n", 1)
        self.assertEqual(compare_dumps.compare(other, rendered), [])
        self.assertNotEqual(compare_dumps.compare(rendered, other), [])

    def test_a_dump_compares_equal_to_itself(self):
        for name in sorted(os.listdir(FIXTURES)):
            if name.endswith(".dxf"):
                with self.subTest(name):
                    text = dump(name)
                    self.assertEqual(compare_dumps.compare(text, text), [])


OURS = """E 2A LINE Walls
P 0 0 0
P 10.5 3.25 0
E 2B CIRCLE 0
P 5 5 0
N 2
E 2C TEXT 0
P 1 1 0
T 45%%d
C CIRCLE 1
C LINE 1
C TEXT 1
L 0
L WALLS
G curved
X 0 0 0 10.5 7 0
"""


class Comparer(unittest.TestCase):
    def faults(self, ours, theirs=OURS):
        return compare_dumps.compare(ours, theirs)

    def test_equal_dumps_and_letter_case_of_layers_pass(self):
        self.assertEqual(self.faults(OURS.replace("Walls", "WALLS")), [])

    def test_points_within_1e9_relative_pass_and_beyond_fail(self):
        self.assertEqual(self.faults(OURS.replace("P 10.5 3.25 0", "P 10.500000000001 3.25 0")), [])
        self.assertTrue(self.faults(OURS.replace("P 10.5 3.25 0", "P 10.50001 3.25 0")))
        self.assertTrue(self.faults(OURS.replace("N 2\n", "N 2.0001\n")))

    def test_the_layers_ezdxf_adds_to_every_drawing_are_no_difference(self):
        self.assertEqual(self.faults(OURS, OURS.replace("L WALLS\n", "L DEFPOINTS\nL WALLS\n")), [])
        self.assertEqual(self.faults(OURS.replace("L 0\n", ""), OURS), [])
        self.assertTrue(self.faults(OURS, OURS.replace("L WALLS\n", "L DOORS\nL WALLS\n")))

    def test_letter_codes_compare_as_their_characters(self):
        self.assertEqual(self.faults(OURS.replace("45%%d", "45°")), [])
        self.assertTrue(self.faults(OURS.replace("45%%d", "46°")))
        self.assertEqual(self.faults(OURS.replace("45%%d", "\\U+0034\\U+0035°")), [])

    def test_missing_entities_other_kinds_and_counts_fail(self):
        self.assertTrue(self.faults(OURS.replace("E 2A", "E 3A")))
        self.assertTrue(self.faults(OURS.replace("E 2B CIRCLE", "E 2B ARC")))
        self.assertTrue(self.faults(OURS.replace("C LINE 1", "C LINE 2")))
        self.assertTrue(self.faults(OURS.replace("L WALLS\n", "")))

    def test_curved_extents_have_the_flattening_as_tolerance(self):
        # 10.5 units wide: 0.011 + 0.003 * 10.5 = 0.0425.
        self.assertEqual(self.faults(OURS.replace("X 0 0 0 10.5 7 0", "X 0 0.04 0 10.5 6.97 0")), [])
        self.assertTrue(self.faults(OURS.replace("X 0 0 0 10.5 7 0", "X 0 0.05 0 10.5 7 0")))
        straight = OURS.replace("G curved", "G straight")
        self.assertTrue(compare_dumps.compare(straight.replace("X 0 0 0", "X 0 1e-6 0"), straight))

    def test_a_file_ezdxf_refuses_needs_only_a_clean_load_or_a_clear_error(self):
        self.assertEqual(self.faults(OURS, "ERROR DXFStructureError: bad"), [])
        self.assertEqual(self.faults("ERROR DXF read error on line 3: x", "ERROR DXFStructureError: bad"), [])
        self.assertTrue(self.faults("ERROR DXF read error on line 3: x"))

    def test_release_12_matches_in_order(self):
        theirs = OURS.replace("E 2A", "E -").replace("E 2B", "E -").replace("E 2C", "E -")
        self.assertEqual(self.faults(OURS, theirs), [])
        swapped = theirs.replace("E - LINE", "E - XLINE")
        self.assertTrue(self.faults(OURS, swapped))


if __name__ == "__main__":
    unittest.main()
