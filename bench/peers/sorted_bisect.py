#!/usr/bin/python3
"""The peer of bench_i18n_tables: Python's sorted with case folding and bisect
on the same 100,000 identifiers.

    sorted_bisect.py [RUNS]   prints the medians in milliseconds as
                              "sort_ms lookup_ms": sorting the 100,000 entries
                              by their case-folded identifier, and 1,000,000
                              bisect lookups of an identifier folded beforehand
"""
import bisect
import statistics
import sys
import time

ENTRIES = 100000
LOOKUPS = 1000000


def id_of(k):
    n = (k * 48271) % 2147483647 % 1000003
    return "SMsg_%d_%d" % (n, k)


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    ids = [id_of(k) for k in range(1, ENTRIES + 1)]
    entries = [(i, "Text of " + i, "Текст " + i) for i in ids]
    sorts, looks = [], []
    for _ in range(runs):
        t = time.perf_counter()
        table = sorted(entries, key=lambda e: e[0].casefold())
        sorts.append(time.perf_counter() - t)
        keys = [e[0].casefold() for e in table]
        n = len(ids)
        # The queries are folded beforehand: the peer's lookup is the bare bisect.
        queries = [ids[(i * 7919) % n].casefold() for i in range(LOOKUPS)]
        t = time.perf_counter()
        found = 0
        for key in queries:
            j = bisect.bisect_left(keys, key)
            if j < n and keys[j] == key:
                found += len(table[j][2])
        looks.append(time.perf_counter() - t)
    print("%.1f %.1f" % (statistics.median(sorts) * 1000, statistics.median(looks) * 1000))


if __name__ == "__main__":
    main()
