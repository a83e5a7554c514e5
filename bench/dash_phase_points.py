#!/usr/bin/python3
"""Dashes across the recording's last zoom, over real drawings.

For each DXF file: ezdxf's drawing front end (python3-ezdxf) lists the
model space's figures drawn with a line type of a pattern (a gap in it),
blocks' figures included at their insert's place, and the dashed lines of
pattern hatches; a few points are taken on them (per kind of figure the
longest one's, at 0.37 of its length; the longest figure's at 0.13 and
0.71 where fewer kinds give fewer than three). The probe
(cad_background_probe FILE phase) zooms about each point from the
recording's last zoom L to L + 1 and counts the ink at L + 1 farther than
2 pixels from the ink at L taken to L + 1. A drawing jumps where at some
point more than a fiftieth of the ink at L + 1 is that far (as the map's
test bounds it). Where a drawing jumps, the points are measured again
beside its twin with every figure continuous (written with ezdxf), which
splits the far ink into the ink in the recording's gaps (dashes moved
along their line) and the ink off the recording's line (the line moved).
"off" is the farthest the ink at L + 1 lies from the moved ink (pixels
across or down, at most 99); "period" the line type's pattern in pixels
at L + 1. A drawing whose recording holds at no zoom (far flatter than
the window) is painted at every zoom: it has no switch to measure.

    dash_phase_points.py --probe BUILD/bin/cad_background_probe [--jobs N]
        [--more N] [--pictures DIR] [--dash-all PX [--kinds K,...]
        [--no-weights]] [--any-figure] FILE_OR_FOLDER...

--dash-all PX measures a twin of each drawing (written with ezdxf) whose
figures, its blocks' too, are all on one dashed line type, the pattern
PX pixels at zoom 18 of the drawing's box as our reader boxes it (the
real drawings hold few dashed figures); --kinds only figures of those
kinds dashed, --no-weights every line weight the default one.
--any-figure takes the points on any figure, continuous ones too (with
the same measure: the figures' own lines across the switch).

Prints a line per point, then the drawings that jump and the counts.
"""
import argparse
import math
import os
import random
import re
import signal
import tempfile
import subprocess
from concurrent.futures import ProcessPoolExecutor

KINDS = ("LINE", "LWPOLYLINE", "POLYLINE", "CIRCLE", "ARC", "ELLIPSE", "SPLINE", "HATCH", "MPOLYGON")
LIMIT = 120  # seconds a file may take on either side


def dashed(pattern):
    """A pattern with a gap: dash, gap, dash, gap... lengths."""
    return len(pattern) >= 2 and any(g > 0 for g in pattern[1::2])


def figures_of(path, any_figure=False):
    """(kind, line type, pattern period in drawing units, points) of each
    dashed figure of the model space (of each figure, any_figure set)."""
    import ezdxf
    from ezdxf import recover
    from ezdxf.addons.drawing.backend import Backend
    from ezdxf.addons.drawing.config import Configuration, LinePolicy
    from ezdxf.addons.drawing.frontend import Frontend
    from ezdxf.addons.drawing.properties import RenderContext
    from ezdxf.tools.fonts import FontMeasurements

    found = []

    class Collect(Backend):
        def _owner(self):
            e = self.current_entity
            return e.dxftype() if e is not None else "?"

        def _take(self, points, properties):
            kind = self._owner()
            if kind in ("HATCH", "MPOLYGON"):
                return
            pattern = tuple(properties.linetype_pattern)
            if kind in KINDS and (any_figure or dashed(pattern)) and points:
                found.append((kind, properties.linetype_name, sum(pattern) * properties.linetype_scale,
                              [(p.x, p.y) for p in points]))

        def draw_point(self, pos, properties):
            pass

        def draw_line(self, start, end, properties):
            self._take([start, end], properties)

        def draw_path(self, path, properties):
            self._take(list(path.flattening(0.01, segments=16)), properties)

        def draw_solid_lines(self, lines, properties):
            e = self.current_entity
            if e is None or e.dxftype() not in ("HATCH", "MPOLYGON"):
                return
            pattern = getattr(e, "pattern", None)
            if pattern is None or not any(len(l.dash_length_items) >= 2 for l in pattern.lines):
                return
            period = max(sum(abs(d) for d in l.dash_length_items) for l in pattern.lines)
            for s, t in lines:
                found.append((e.dxftype(), "pattern " + e.dxf.pattern_name, period, [(s.x, s.y), (t.x, t.y)]))

        def draw_filled_polygon(self, points, properties):
            pass

        def draw_filled_paths(self, paths, holes, properties):
            pass

        def draw_text(self, text, transform, properties, cap_height):
            pass

        def get_font_measurements(self, cap_height, font=None):
            return FontMeasurements(baseline=0.0, cap_height=1.0, x_height=0.5, descender_height=0.2)

        def get_text_line_width(self, text, cap_height, font=None):
            return len(text) * cap_height

        def set_background(self, color):
            pass

        def clear(self):
            pass

    try:
        doc = ezdxf.readfile(path)
    except Exception:
        doc, _ = recover.readfile(path)
    msp = doc.modelspace()
    backend = Collect()
    # Solid: the figures reach the back end whole, with their patterns.
    config = Configuration.defaults().with_changes(line_policy=LinePolicy.SOLID)
    Frontend(RenderContext(doc), backend, config=config).draw_layout(
        msp, finalize=True, filter_func=lambda e: e.dxftype() not in ("TEXT", "MTEXT", "ATTRIB", "ATTDEF"))
    return found


def length(points):
    return sum(math.dist(a, b) for a, b in zip(points, points[1:]))


def along(points, share):
    """The point share of the way along the polyline."""
    left = length(points) * share
    for a, b in zip(points, points[1:]):
        step = math.dist(a, b)
        if step >= left and step > 0:
            t = left / step
            return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)
        left -= step
    return points[-1]


def pick(figures, more=0):
    """(kind, line type, period, x, y) of the points to zoom about; more:
    as many again on figures drawn at random (seeded by their count)."""
    longest = {}
    for f in figures:
        if f[0] not in longest or length(f[3]) > length(longest[f[0]][3]):
            longest[f[0]] = f
    picked = [(f, 0.37) for f in longest.values()]
    if len(picked) < 3:
        top = max(figures, key=lambda f: length(f[3]))
        picked += [(top, 0.13), (top, 0.71)][: 3 - len(picked)]
    chance = random.Random(len(figures))
    picked += [(chance.choice(figures), chance.random()) for _ in range(more)]
    out = []
    for f, share in picked:
        x, y = along(f[3], share)
        out.append((f[0], f[1], f[2], x, y))
    return out


def continuous_twin(path, out):
    """The drawing with every line type and hatch pattern continuous, to
    tell a line that moves across the switch from dashes that do."""
    import ezdxf
    from ezdxf import recover
    try:
        doc = ezdxf.readfile(path)
    except Exception:
        doc, _ = recover.readfile(path)
    for layer in doc.layers:
        layer.dxf.linetype = "CONTINUOUS"
    for e in doc.entitydb.values():
        if e.dxf.is_supported("linetype") and e.dxf.hasattr("linetype"):
            e.dxf.linetype = "CONTINUOUS"
        if e.dxftype() in ("HATCH", "MPOLYGON") and getattr(e, "pattern", None) is not None:
            for line in e.pattern.lines:
                line.dash_length_items = []
    doc.saveas(out)


def dashed_twin(path, out, period, kinds=None, weights=True):
    """The drawing with every figure (or those of the kinds named), its
    blocks' too, on one dashed line type of the given period (a dash of
    0.6 of it, a gap of 0.4), at line-type scale 1; the rest continuous.
    Without weights, every line weight is the default one."""
    import ezdxf
    from ezdxf import recover
    try:
        doc = ezdxf.readfile(path)
    except Exception:
        doc, _ = recover.readfile(path)
    name = "PHASEPROBE"
    doc.linetypes.new(name, dxfattribs={"description": "dashed", "pattern": [period, 0.6 * period, -0.4 * period]})
    doc.header["$LTSCALE"] = 1.0
    for layer in doc.layers:
        layer.dxf.linetype = name if kinds is None else "CONTINUOUS"
        if not weights and layer.dxf.is_supported("lineweight"):
            layer.dxf.lineweight = -3
    for e in doc.entitydb.values():
        if e.dxf.is_supported("linetype") and e.dxf.is_supported("layer") and e.dxftype() != "LAYER":
            e.dxf.linetype = name if kinds is None or e.dxftype() in kinds else "CONTINUOUS"
            if e.dxf.is_supported("ltscale"):
                e.dxf.discard("ltscale")
            if not weights and e.dxf.is_supported("lineweight"):
                e.dxf.discard("lineweight")
    doc.saveas(out)


def our_box(probe, path):
    run = subprocess.run([probe, path, "8"], env=dict(os.environ, CAD_PROBE_BOX="1"), capture_output=True,
                         text=True, timeout=LIMIT)
    m = re.search(r"box (\S+) (\S+) (\S+) (\S+)", run.stdout)
    return [float(v) for v in m.groups()] if m else None


def probe_points(probe, path, points, pictures, twin=""):
    env = dict(os.environ)
    env.pop("CAD_PROBE_PICTURE", None)
    env.pop("CAD_PROBE_TWIN", None)
    if twin:
        env["CAD_PROBE_TWIN"] = twin
    if pictures:
        env["CAD_PROBE_PICTURE"] = os.path.join(pictures, re.sub(r"[^A-Za-z0-9_.-]", "_", path) + "-")
    text = "".join("%.17g %.17g\n" % (p[3], p[4]) for p in points)
    try:
        run = subprocess.run([probe, path, "phase"], input=text, capture_output=True, text=True, timeout=LIMIT,
                             env=env)
    except subprocess.TimeoutExpired:
        return "probe: cut"
    if run.returncode != 0:
        return "probe: " + (run.stderr.strip().splitlines() or ["exit %d" % run.returncode])[-1]
    return run.stdout


def survey(args):
    try:
        return survey_one(args)
    except Exception as e:  # noqa: BLE001 - one file's failure ends no survey
        return args[0], "not measured: %s" % type(e).__name__, []


def survey_one(args):
    path, probe, pictures, more, dash_all, kinds, weights, any_figure = args
    if dash_all:
        # Measured on a twin whose figures are all dashed, the pattern
        # dash_all pixels long at zoom 18 of the drawing's box.
        box = our_box(probe, path)
        if box is None:
            return path, "probe: no box", []
        side = max(box[2] - box[0], box[1] - box[3])
        if not side > 0:
            return path, "", []
        with tempfile.TemporaryDirectory() as folder:
            twin = os.path.join(folder, os.path.basename(path))
            try:
                dashed_twin(path, twin, dash_all * side / (18 * 1919), kinds, weights)
            except Exception as e:  # noqa: BLE001 - any failure of the reference
                return path, "ezdxf: %s" % type(e).__name__, []
            return (path,) + survey_one((twin, probe, pictures, more, 0, None, True, False))[1:]

    def cut(*_):
        raise TimeoutError()

    signal.signal(signal.SIGALRM, cut)
    signal.alarm(LIMIT)  # ezdxf's side may hang on a hostile file
    try:
        figures = figures_of(path, any_figure)
    except BaseException as e:  # noqa: BLE001 - any failure of the reference
        return path, "ezdxf: %s" % type(e).__name__, []
    finally:
        signal.alarm(0)
    if not figures:
        return path, "", []
    points = pick(figures, more)
    out = probe_points(probe, path, points, pictures)
    far = [int(m.group(5)) * 50 > int(m.group(4)) for m in LINE.finditer(out)]
    if any(far):
        # Again beside the drawing drawn continuous: the far ink split into
        # dashes moved along their line and the line moved.
        with tempfile.TemporaryDirectory() as folder:
            twin = os.path.join(folder, "continuous.dxf")
            try:
                continuous_twin(path, twin)
                out = probe_points(probe, path, points, pictures, twin)
            except Exception:  # noqa: BLE001 - the twin is a help only
                pass
    return path, out, points


LINE = re.compile(r"point \S+ \S+: holds (\d) (\d), ink (\d+) (\d+), far (\d+), share ([\d.]+) %, figures (\d+), "
                  r"off (\d+)(?:, in gaps (\d+), off line (\d+))?")
HEAD = re.compile(r"recorded (\d), last zoom (\d+), box (\S+) (\S+) (\S+) (\S+)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--probe", required=True)
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--pictures", default="")
    parser.add_argument("--more", type=int, default=0, help="points on figures drawn at random, besides")
    parser.add_argument("--dash-all", type=float, default=0,
                        help="measure a twin of each drawing with every figure dashed, the pattern this many "
                             "pixels at zoom 18")
    parser.add_argument("--kinds", default="", help="with --dash-all, only figures of these kinds dashed "
                                                    "(e.g. LINE,LWPOLYLINE,POLYLINE)")
    parser.add_argument("--no-weights", action="store_true", help="with --dash-all, every line weight the default")
    parser.add_argument("--any-figure", action="store_true",
                        help="points on any figure, continuous ones too (the drawings as they are)")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    files = []
    for f in args.files:
        if os.path.isdir(f):
            for root, _, names in os.walk(f):
                files += [os.path.join(root, n) for n in names if n.lower().endswith(".dxf")]
        else:
            files.append(f)
    files = sorted(set(files))
    if args.pictures:
        os.makedirs(args.pictures, exist_ok=True)
    with_dashes = jumps = unread = small = unswitched = 0
    jumped = []
    # Drawings whose jump at some point is more than a fiftieth of the ink
    # in the recording's gaps, or off its line; and those of switch 17.
    in_gaps, off_line, at17, jump17 = set(), set(), 0, 0
    print("%-70s %-10s %-16s %8s %13s %13s %5s %8s %7s %8s %4s" % ("drawing", "kind", "line type", "period",
                                                                   "x", "y", "zoom", "ink", "far", "share", "off"))
    with ProcessPoolExecutor(args.jobs) as pool:
        for path, out, points in pool.map(survey, [(f, args.probe, args.pictures, args.more, args.dash_all,
                                               set(args.kinds.split(",")) if args.kinds else None,
                                               not args.no_weights, args.any_figure) for f in files]):
            if not points:
                if out:
                    print("%-70s %s" % (path, out), flush=True)
                    unread += 1
                continue
            with_dashes += 1
            if not out.startswith("recorded"):
                print("%-70s %s" % (path, out))
                unread += 1
                continue
            head = HEAD.search(out)
            last = int(head.group(2))
            if last == 0:
                # Its recording holds at no zoom (a drawing far flatter
                # than the window): painted at every zoom, no switch.
                print("%-70s painted at every zoom (recording %s)" % (path, "holds nowhere" if head.group(1) == "1"
                                                                      else "none"))
                unswitched += 1
                continue
            x1, y1, x2, y2 = (float(head.group(i)) for i in range(3, 7))
            worst = None
            at17 += last == 17
            for p, m in zip(points, LINE.finditer(out)):
                ink, far = int(m.group(4)), int(m.group(5))
                # The pattern's period in pixels at L + 1.
                scale = (last + 1) * 1919 / (x2 - x1) if x2 > x1 else 0
                jump = ""
                if far * 50 > ink:
                    jump = "  JUMP"
                    if m.group(9) is not None:
                        gaps, off = int(m.group(9)), int(m.group(10))
                        jump += ": in gaps %d (%.1f %%), off line %d (%.1f %%)" % (
                            gaps, 100.0 * gaps / ink, off, 100.0 * off / ink)
                        if gaps * 50 > ink:
                            in_gaps.add(path)
                        if off * 50 > ink:
                            off_line.add(path)
                print("%-70s %-10s %-16s %8.1f %13.6g %13.6g %5d %8d %7d %7.2f%% %4s%s" % (
                    path, p[0], p[1][:16], p[2] * scale, p[3], p[4], last, ink, far, 100.0 * far / max(ink, 1),
                    m.group(8), jump))
                if ink < 500:
                    small += 1
                if far * 50 > ink and (worst is None or far / ink > worst[2] / worst[1]):
                    worst = (p, ink, far, jump)
            if worst:
                jumps += 1
                jump17 += last == 17
                jumped.append((path, worst))
    print()
    for path, (p, ink, far, jump) in jumped:
        print("jumps: %s about (%.6g, %.6g) %s %s: %d of %d px (%.1f %%) beyond 2 px%s" % (
            path, p[3], p[4], p[0], p[1], far, ink, 100.0 * far / ink, jump.replace("  JUMP", "")))
    print("drawings: %d, with figures to measure (dashed ones, or any): %d, of them painted at every zoom (no "
          "switch): %d, not measured: %d, "
          "jump: %d; points of less than 500 px of ink at L + 1: %d" % (len(files), with_dashes, unswitched, unread,
                                                                       jumps, small))
    print("of those that jump: %d with more than 2 %% of the ink in the recording's gaps (dashes moved along their "
          "line), %d off the recording's line (the line moved), %d both; switching at zoom 17: %d, of them %d jump"
          % (len(in_gaps), len(off_line), len(in_gaps & off_line), at17, jump17))


if __name__ == "__main__":
    main()
