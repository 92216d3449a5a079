import os
import pathlib
import subprocess

import numpy as np
import pytest

SOURCE = pathlib.Path(os.environ.get("KOLVEN_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
BINARY = os.environ.get("KOLVEN_BINARY", str(SOURCE / "build" / "release" / "kolven"))


def ridge(ny=23, nx=31):
    """A ridge in front of two hills: lines behind it are hidden from a low view."""
    y, x = np.mgrid[0:ny, 0:nx].astype(np.float64)
    z = 1.5 * np.exp(-((y - ny * 0.3) ** 2) / 6.0)
    z += np.exp(-((x - nx * 0.3) ** 2 + (y - ny * 0.7) ** 2) / 20.0)
    z += 0.8 * np.exp(-((x - nx * 0.75) ** 2 + (y - ny * 0.75) ** 2) / 12.0)
    return z.astype(np.float32)


def write_text_grid(path, z):
    """The program's text data file of z: column by column, x outer, y inner."""
    with open(path, "w", newline="") as f:
        for column in range(z.shape[1]):
            f.write(" ".join(repr(float(v)) for v in z[:, column]) + "\r\n")


def run_batch(tmp, cfg, *args):
    result = subprocess.run([BINARY, "--batch", str(cfg), "--quiet", *args], cwd=tmp, capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
    return result


def read_line_data(path):
    """The polylines of a line-data file: lists of (x, y) after the three header lines."""
    text = pathlib.Path(path).read_bytes().decode("latin-1").split("\r\n")
    lines, current = [], []
    for row in text[3:]:
        if row.strip() == "":
            if current:
                lines.append(current)
            current = []
            continue
        x, y = row.split()
        current.append((float(x), float(y)))
    if current:
        lines.append(current)
    return lines


@pytest.fixture
def scratch(tmp_path):
    return tmp_path
