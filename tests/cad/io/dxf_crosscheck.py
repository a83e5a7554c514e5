#!/usr/bin/python3
"""The DXF reader against ezdxf over the fixtures (tests/data/cad/dxf) and
the drawings of the installed packages librecad-data, openscad-testing-data
and z88-data.

Our side runs in one process over the whole list (the dumper given with
--dumper, built from tests/tools/DxfDumpMain.cpp: it loads each file with
LoadDxfFile and writes its canonical dump); ezdxf's side in a pool of
processes (ezdxf_dump.py); compare_dumps.py compares each pair. A file ezdxf's reader
refuses as damaged (a header with a stray ENDSEC, a section without its
end) is read by its recover mode and compared as any other; where ezdxf
refuses a file even so, a clean load or a clear error of ours (one naming
the file) is enough. A crash of the dumper counts as a failure of the file it was
reading, and the rest of the list goes on in a new process. A package's
drawing that ezdxf reads without its recover mode is read by ours without a
note of stray lines or of objects cut short.

    dxf_crosscheck.py --dumper BUILD/bin/dxf_dump --work DIR [--jobs N] [FILE...]

Exit code 0 when every file agrees, 1 otherwise, 77 (a skip for CTest) when
ezdxf or one of the packages is missing and everything present agreed.
"""
import argparse
import glob
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.normpath(os.path.join(HERE, "..", "..", "data", "cad", "dxf"))
# Drawings whose dimensions come without their blocks: our reader builds
# them, ezdxf's side reads the twin whose blocks ezdxf's render() made (the
# same entities and handles). The extents (ours with the dimensions built)
# agree within the tolerance given in drawing units: the flattening of
# ezdxf's arcs (0.01) plus a thousandth; texts are no part of the extents.
TWINS = {"dims_bare.dxf": ("dims_rendered.dxf", 0.011),
         "dims_styled_bare.dxf": ("dims_styled_rendered.dxf", 0.011)}
PACKAGES = (
    ("librecad-data", "/usr/share/librecad"),
    ("openscad-testing-data", "/usr/share/openscad"),
    ("z88-data", "/usr/share/z88"),
)
sys.path.insert(0, HERE)


def installed(package):
    result = subprocess.run(["dpkg-query", "-W", "-f=${Status}", package], capture_output=True, text=True)
    return "install ok installed" in result.stdout


def dxf_files(folder):
    found = []
    for root, _, names in os.walk(folder):
        found += [os.path.join(root, n) for n in names if n.lower().endswith(".dxf")]
    return sorted(found)


def run_ours(dumper, files, out):
    """Our dumps into out/i.txt; a file whose process dies gets a CRASH line."""
    listing = os.path.join(out, "..", "files.txt")
    start = 0
    while start < len(files):
        proc = subprocess.run([dumper, "--list", listing, "--out", out, "--from", str(start)],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, errors="replace")
        if proc.returncode == 0:
            return
        crashed = start
        while crashed < len(files) and os.path.exists(os.path.join(out, "%d.txt" % crashed)):
            crashed += 1
        if crashed >= len(files):
            return
        tail = proc.stderr.strip().splitlines()
        with open(os.path.join(out, "%d.txt" % crashed), "w", encoding="utf-8") as f:
            f.write("CRASH: the dumper ended with %d while reading this file%s\n"
                    % (proc.returncode, ": " + tail[-1] if tail else ""))
        start = crashed + 1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dumper", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()
    try:
        import ezdxf  # noqa: F401
    except ImportError:
        print("python3-ezdxf is not installed: skipped")
        return 77
    import compare_dumps

    missing = []
    if args.files:
        files = [os.path.abspath(f) for f in args.files]
    else:
        twins = {os.path.join(FIXTURES, t) for t, _ in TWINS.values()}
        files = [f for f in sorted(glob.glob(os.path.join(FIXTURES, "*.dxf"))) if f not in twins]
        for package, folder in PACKAGES:
            if installed(package):
                files += dxf_files(folder)
            else:
                missing.append(package)
    ours_dir, theirs_dir = os.path.join(args.work, "ours"), os.path.join(args.work, "ezdxf")
    for d in (ours_dir, theirs_dir):
        os.makedirs(d, exist_ok=True)
        for old in glob.glob(os.path.join(d, "*.txt")) + glob.glob(os.path.join(d, "*.notes")) + \
                glob.glob(os.path.join(d, "*.recovered")):
            os.remove(old)
    listing = os.path.join(args.work, "files.txt")
    with open(listing, "w", encoding="utf-8") as f:
        f.write("".join(p + "\n" for p in files))
    # ezdxf reads the twin of a drawing that has one.
    def twin(path):
        entry = TWINS.get(os.path.basename(path))
        return (os.path.join(os.path.dirname(path), entry[0]), entry[1]) if entry else (path, None)
    theirs_listing = os.path.join(args.work, "theirs.txt")
    with open(theirs_listing, "w", encoding="utf-8") as f:
        f.write("".join(twin(p)[0] + "\n" for p in files))

    began = time.monotonic()
    theirs = subprocess.Popen([sys.executable, os.path.join(HERE, "ezdxf_dump.py"), "--list", theirs_listing,
                               "--out", theirs_dir, "--jobs", str(max(1, args.jobs - 1))])
    run_ours(args.dumper, files, ours_dir)
    ours_seconds = time.monotonic() - began
    theirs.wait()
    all_seconds = time.monotonic() - began

    failed, refused = [], 0
    for i, path in enumerate(files):
        def read(folder):
            p = os.path.join(folder, "%d.txt" % i)
            if not os.path.exists(p):
                return "ERROR no dump written\n"
            with open(p, encoding="utf-8", errors="replace") as f:
                return f.read()
        ours, theirs_text = read(ours_dir), read(theirs_dir)
        if theirs_text.startswith("ERROR"):
            refused += 1
        if ours.startswith("CRASH"):
            faults = [ours.strip()]
        elif ours.startswith("ERROR") and os.path.basename(path) not in ours:
            faults = ["our error does not name the file: " + ours.strip()]
        else:
            faults = compare_dumps.compare(ours, theirs_text, extents_absolute=twin(path)[1])
        # A package's drawing that ezdxf reads as it stands holds no stray
        # lines: a note of them (or of objects they cut) is a misreading.
        clean = not theirs_text.startswith("ERROR") and \
            not os.path.exists(os.path.join(theirs_dir, "%d.recovered" % i))
        if clean and any(path.startswith(folder + os.sep) for _, folder in PACKAGES):
            notes_path = os.path.join(ours_dir, "%d.notes" % i)
            if os.path.exists(notes_path):
                with open(notes_path, encoding="utf-8", errors="replace") as f:
                    for note in f.read().splitlines():
                        if note in ("stray lines among the groups skipped", "objects cut short, left out"):
                            faults.append("ezdxf reads it without recover, ours notes " + note)
        if faults:
            failed.append((path, faults))
    for path, faults in failed:
        print("%s:" % path)
        for fault in faults:
            print("    " + fault)
    print("%d files (%d refused by ezdxf), %d differ; ours %.1f s, both %.1f s"
          % (len(files), refused, len(failed), ours_seconds, all_seconds))
    if failed:
        return 1
    if missing:
        print("not installed, skipped: " + ", ".join(missing))
        return 77
    return 0


if __name__ == "__main__":
    sys.exit(main())
