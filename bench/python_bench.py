#!/usr/bin/env python3
"""Times kolven.wireframe against the same figure inside the program and against
matplotlib's plot_surface hidden-line picture.

Run from the repository's root after a release build:
    PYTHONPATH=build/release/python /usr/bin/python3 bench/python_bench.py
Prints the median of a few runs of each.
"""

import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import numpy as np

import kolven


def surface(n):
    y, x = np.mgrid[0:n, 0:n].astype(np.float64)
    return (np.sin(x * 0.02) * np.cos(y * 0.015) + 0.3 * np.sin(x * 0.1 + y * 0.07)).astype(np.float32)


def median_ms(f, runs=7):
    times = []
    for _ in range(runs):
        t = time.perf_counter()
        f()
        times.append((time.perf_counter() - t) * 1000)
    return statistics.median(times)


def plot_surface_ms(z):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    def draw():
        fig = plt.figure(figsize=(8, 6))
        ax = fig.add_subplot(projection="3d")
        y, x = np.mgrid[0 : z.shape[0], 0 : z.shape[1]]
        ax.plot_surface(x, y, z, color="w", edgecolor="k", linewidth=0.2, rstride=1, cstride=1)
        fig.savefig(tempfile.mktemp(suffix=".png"), dpi=100)
        plt.close(fig)

    return median_ms(draw, runs=1)


def main():
    settings = dict(azimuth=30, elevation=30, height_factor=100, trim="file")
    for n in (200, 400, 1000):
        z = surface(n)
        ms = median_ms(lambda: kolven.wireframe(z, **settings))
        exact = median_ms(lambda: kolven.wireframe(z, **{**settings, "trim": "exact"}))
        print(f"wireframe {n} x {n}: {ms:.1f} ms (trim file), {exact:.1f} ms (trim exact)")
    inside = Path("build/release/figures_bench")
    if inside.exists():
        out = subprocess.run([str(inside), "--benchmark_filter=visibilityMap|hiddenWireframeToFile", "--benchmark_min_time=0.2"],
                             capture_output=True, text=True)
        print("the program's own figure timings (figures_bench):")
        print("\n".join(line for line in out.stdout.splitlines() if "Wireframe" in line or "visibilityMap" in line))
    z = surface(400)
    ours = median_ms(lambda: kolven.wireframe(z, **settings))
    theirs = plot_surface_ms(z)
    print(f"400 x 400: kolven.wireframe {ours:.1f} ms, matplotlib plot_surface {theirs:.0f} ms: {theirs / ours:.0f} times")


if __name__ == "__main__":
    sys.exit(main())
