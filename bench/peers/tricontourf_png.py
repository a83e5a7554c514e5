#!/usr/bin/python3
"""Peer of bench_map_contours' BM_ContourMapToPng: matplotlib's tricontourf
(bands) and tricontour (isolines) of the same points with the same 19 levels
and 20 band colours, into a 2000 x 2000 PNG (Agg).

The points and levels are the files the benchmark writes with
MAP_BENCH_PEER_DIR set:

    MAP_BENCH_PEER_DIR=/tmp/peer build/bin/bench_map_contours \\
        --benchmark_filter=BM_ContourMapToPng
    /usr/bin/python3 bench/peers/tricontourf_png.py /tmp/peer 10000 100000 1000000

Prints the CPU seconds of each size (triangulation, bands, isolines, PNG),
the best of --repeat runs, and the peak memory of the process.
"""
import argparse
import os
import resource
import time

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import matplotlib.tri as mtri  # noqa: E402
import numpy as np  # noqa: E402


def draw(points, levels, out, width=2000, height=2000):
    n = len(levels) + 1
    colours = [(12 * i / 255, (255 - 12 * i) / 255, 128 / 255) for i in range(20)]
    if n != 20:
        colours = [(i / n, 1 - i / n, 0.5) for i in range(n)]
    fig = plt.figure(figsize=(width / 100, height / 100), dpi=100)
    ax = fig.add_axes([0, 0, 1, 1])
    ax.set_axis_off()
    tri = mtri.Triangulation(points[:, 0], points[:, 1])
    ax.tricontourf(tri, points[:, 2], levels=levels, colors=colours, extend="both")
    ax.tricontour(tri, points[:, 2], levels=levels, colors="k", linewidths=0.5)
    fig.savefig(out, dpi=100)
    plt.close(fig)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("sizes", nargs="*", type=int)
    parser.add_argument("--repeat", type=int, default=1)
    parser.add_argument("--window", action="store_true",
                        help="the files of map_window_probe (points.f64, levels.f64, size.txt) in the folder")
    args = parser.parse_args()
    if args.window:
        points = np.fromfile(os.path.join(args.folder, "points.f64")).reshape(-1, 3)
        levels = np.fromfile(os.path.join(args.folder, "levels.f64"))
        with open(os.path.join(args.folder, "size.txt")) as f:
            width, height = (int(v) for v in f.read().split())
        start = time.process_time()
        draw(points, levels, os.path.join(args.folder, "peer_window.png"), width, height)
        spent = time.process_time() - start
        peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
        print(f"{len(points):>9} points  {spent * 1000:9.0f} ms CPU  peak {peak:6.0f} MB")
        return
    for n in args.sizes:
        points = np.fromfile(os.path.join(args.folder, f"points_{n}.f64")).reshape(-1, 3)
        levels = np.fromfile(os.path.join(args.folder, f"levels_{n}.f64"))
        out = os.path.join(args.folder, f"peer_{n}.png")
        best = None
        for _ in range(args.repeat):
            start = time.process_time()
            draw(points, levels, out)
            spent = time.process_time() - start
            best = spent if best is None else min(best, spent)
        peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
        print(f"{n:>9} points  {best * 1000:9.0f} ms CPU  peak {peak:6.0f} MB")


if __name__ == "__main__":
    main()
