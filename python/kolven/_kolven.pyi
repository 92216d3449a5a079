"""Type hints of the compiled part of kolven."""

from os import PathLike
from typing import Literal, Optional, Sequence, Union

import numpy as np
import numpy.typing as npt

Step = Union[int, tuple[int, int]]
Setting = Union[str, float, int, bool]

class Grid:
    """A grid as read from a file: heights z[row, column] and the real axes x and y."""

    @property
    def z(self) -> npt.NDArray[np.float32]: ...
    @property
    def x(self) -> npt.NDArray[np.float64]: ...
    @property
    def y(self) -> npt.NDArray[np.float64]: ...
    @property
    def has_holes(self) -> bool: ...

def wireframe(
    z: npt.ArrayLike,
    *,
    azimuth: float = 30.0,
    elevation: float = 30.0,
    height_factor: float = 1.0,
    normalization: Literal["N", "MAX"] = "N",
    db: bool = False,
    cutoff: float = 40.0,
    step: Step = 1,
    hidden: bool = True,
    trim: Literal["exact", "file"] = "exact",
    threads: int = 0,
) -> npt.NDArray[np.float32]: ...
def contours(
    z: npt.ArrayLike,
    interval: float,
    *,
    x: Optional[Sequence[float]] = None,
    y: Optional[Sequence[float]] = None,
    normalization: Literal["N", "MAX"] = "N",
    db: bool = False,
    cutoff: float = 40.0,
    step: Step = 1,
    threads: int = 0,
) -> tuple[npt.NDArray[np.float32], npt.NDArray[np.float32]]: ...
def read_grid(path: Union[str, PathLike[str]], *, nx: Optional[int] = None, ny: Optional[int] = None) -> Grid: ...
def run(cfg_path: Union[str, PathLike[str]], outdir: Optional[str] = None, **settings: Setting) -> list[dict]: ...
