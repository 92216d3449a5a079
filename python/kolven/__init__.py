"""Exact hidden-line wireframes and contour lines of gridded data.

The functions take a 2-D array ``z`` indexed ``z[row, column]`` and read it as
``matplotlib.pyplot.contour(z)`` does: column ``c`` lies at x = c, row ``r`` at
y = r. NaN values are holes: no segment touching one is drawn, no contour
crosses a cell with a hole corner, and a hole is lower than every height when
lines are hidden.

Keyword arguments carry the names of the program's settings:

``azimuth``, ``elevation``
    The direction the surface is seen from, in degrees.
``height_factor``
    How tall the heights stand against the grid's extent.
``normalization``
    ``"N"`` (heights as they are) or ``"MAX"`` (divided by their maximum).
``db``
    ``True`` to show the heights in decibels, down to ``cutoff`` dB.
``step``
    Keep every n-th row and column (an int, or a pair ``(step_y, step_x)``).
``trim``
    ``"exact"``: a partly hidden segment is cut where it meets the surface
    that hides it (the pictures' trimming); ``"file"``: as the line-data
    files trim it, byte for byte.

Every function releases the GIL while it works and uses all cores.
"""

from __future__ import annotations

import os
from typing import Optional, Union

from . import _kolven
from ._kolven import Grid, contours, wireframe  # noqa: F401  (the compiled part)
from .plotting import plot_contours, plot_wireframe  # noqa: F401


def read_grid(path: Union[str, "os.PathLike[str]"], *, nx: Optional[int] = None, ny: Optional[int] = None) -> Grid:
    return _kolven.read_grid(os.fspath(path), nx=nx, ny=ny)


def run(cfg_path: Union[str, "os.PathLike[str]"], outdir: Optional[Union[str, "os.PathLike[str]"]] = None,
        **settings) -> list:
    return _kolven.run(os.fspath(cfg_path), None if outdir is None else os.fspath(outdir), **settings)


read_grid.__doc__ = _kolven.read_grid.__doc__
run.__doc__ = _kolven.run.__doc__

__all__ = ["Grid", "contours", "plot_contours", "plot_wireframe", "read_grid", "run", "wireframe"]
