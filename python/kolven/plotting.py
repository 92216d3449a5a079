"""matplotlib helpers: a correct hidden-line figure in two lines."""

from __future__ import annotations

from typing import Any

import numpy as np

from . import _kolven


def plot_wireframe(ax: Any, z: np.ndarray, *, color: Any = "k", linewidth: float = 0.5, **settings: Any) -> Any:
    """Adds the visible segments of ``wireframe(z, **settings)`` to the Axes ``ax``.

    Returns the ``LineCollection`` added. The Axes is set to equal aspect and
    its limits to the segments' extent, as the program's figures are drawn.
    """
    from matplotlib.collections import LineCollection

    segments = _kolven.wireframe(z, **settings)
    lines = LineCollection(segments, colors=color, linewidths=linewidth)
    ax.add_collection(lines)
    if len(segments):
        ax.set_xlim(segments[:, :, 0].min(), segments[:, :, 0].max())
        ax.set_ylim(segments[:, :, 1].min(), segments[:, :, 1].max())
    ax.set_aspect("equal")
    return lines


def plot_contours(
    ax: Any, z: np.ndarray, interval: float, *, cmap: Any = "viridis", linewidth: float = 0.8, **settings: Any
) -> Any:
    """Adds the contour segments of ``contours(z, interval, **settings)`` to ``ax``,
    coloured by level with ``cmap``.

    Returns the ``LineCollection`` added; pass it to ``figure.colorbar`` for a key.
    """
    from matplotlib.collections import LineCollection

    segments, levels = _kolven.contours(z, interval, **settings)
    lines = LineCollection(segments, cmap=cmap, linewidths=linewidth)
    lines.set_array(levels)
    ax.add_collection(lines)
    if len(segments):
        ax.set_xlim(segments[:, :, 0].min(), segments[:, :, 0].max())
        ax.set_ylim(segments[:, :, 1].min(), segments[:, :, 1].max())
    return lines
