#!/usr/bin/python3
"""The peer of bench_memini: Python's configparser on the same ini file.

    configparser_ini.py make FILE        writes the 100,001-key file
    configparser_ini.py run FILE [RUNS]  times read_file of its lines plus one
                                         lookup, and write to a file; prints
                                         the medians in milliseconds as
                                         "read_ms write_ms"
"""
import configparser
import os
import statistics
import sys
import time

SECTIONS = 12
KEYS = 100001
# Long enough Cyrillic values that the file holds about 7.3 MB.
WORDS = ["разрез", "профиль", "пикет", "линия", "электрод", "частота", "сопротивление", "поле"]


def make(path):
    with open(path, "w", encoding="utf-8", newline="\r\n") as f:
        k = 0
        for s in range(SECTIONS):
            f.write("[Раздел%02d]\n" % s)
            count = KEYS // SECTIONS + (1 if s < KEYS % SECTIONS else 0)
            for _ in range(count):
                value = " ".join(WORDS[(k + j) % len(WORDS)] for j in range(3))
                f.write("Ключ%06d.Caption=%s %d\n" % (k, value, k))
                k += 1
            f.write("\n")


def run(path, runs):
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines(True)
    reads, writes = [], []
    out = path + ".py-out"
    for _ in range(runs):
        cp = configparser.ConfigParser()
        t0 = time.perf_counter()
        cp.read_file(lines)
        value = cp["Раздел05"]["ключ050000.caption"]
        reads.append(time.perf_counter() - t0)
        assert value.endswith(" 50000")
        t0 = time.perf_counter()
        with open(out, "w", encoding="utf-8") as f:
            cp.write(f)
        writes.append(time.perf_counter() - t0)
    os.remove(out)
    print("%.1f %.1f" % (statistics.median(reads) * 1000, statistics.median(writes) * 1000))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        run(sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 5)
