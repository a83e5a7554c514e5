#!/usr/bin/python3
"""The peer of bench_language_file: Python's configparser on the same
language file.

    configparser_language_file.py FILE [RUNS]   times read_file of the file's
                                                lines and write to a new file;
                                                prints the medians in
                                                milliseconds as "read_ms write_ms"
"""
import configparser
import os
import statistics
import sys
import time


def run(path, runs):
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines(True)
    reads, writes = [], []
    out = path + ".py-out"
    for _ in range(runs):
        cp = configparser.ConfigParser(interpolation=None)
        t0 = time.perf_counter()
        cp.read_file(lines)
        reads.append(time.perf_counter() - t0)
        t0 = time.perf_counter()
        with open(out, "w", encoding="utf-8") as f:
            cp.write(f)
        writes.append(time.perf_counter() - t0)
    os.remove(out)
    print("%.1f %.1f" % (statistics.median(reads) * 1000, statistics.median(writes) * 1000))


if __name__ == "__main__":
    run(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 5)
