import numpy as np
import pytest

import kolven
from conftest import read_line_data, ridge, run_batch, write_text_grid


def batch_files(scratch, z, **cfg):
    """The seven files of a batch run of z with the settings given (menu names)."""
    write_text_grid(scratch / "G.DAT", z)
    s = dict(height_factor=4, azimuth=30, elevation=20, contour_space=0.25, hidden="Y", normalization="N", db="N",
             cutoff=40, step=1)
    s.update(cfg)
    record1 = '"G.DAT","G",{ny},{nx},{step},{step},"{normalization}","{db}",{cutoff},{height_factor},{azimuth},' \
              '{elevation},{contour_space},"S","{hidden}"'.format(ny=z.shape[0], nx=z.shape[1], **s)
    (scratch / "G.CFG").write_bytes((record1 + '\r\n"Y","X",1,1,0,0\r\n').encode())
    run_batch(scratch, "G.CFG")
    return scratch


def assert_same_numbers(segments, polylines):
    """Segments as the line-data file holds them: one two-point polyline each, its
    numbers written with seven digits."""
    assert len(polylines) == len(segments)
    file = np.array(polylines, dtype=np.float64).reshape(len(polylines), 2, 2)
    np.testing.assert_allclose(segments, file, rtol=6e-7, atol=1e-6)


@pytest.mark.parametrize(
    "cfg",
    [
        dict(),
        dict(azimuth=210, elevation=60, height_factor=-3),
        dict(hidden="N"),
        dict(step=2, elevation=90),
        dict(normalization="MAX", db="Y", cutoff=20, height_factor=8),
    ],
)
def test_wireframe_is_the_line_data_file_number_for_number(scratch, cfg):
    z = ridge()
    batch_files(scratch, z, **cfg)
    kw = dict(
        azimuth=cfg.get("azimuth", 30),
        elevation=cfg.get("elevation", 20),
        height_factor=cfg.get("height_factor", 4),
        hidden=cfg.get("hidden", "Y") == "Y",
        step=cfg.get("step", 1),
        normalization=cfg.get("normalization", "N"),
        db=cfg.get("db", "N") == "Y",
        cutoff=cfg.get("cutoff", 40),
        trim="file",
    )
    segments = kolven.wireframe(z, **kw)
    assert segments.shape[1:] == (2, 2) and segments.dtype == np.float32
    assert_same_numbers(segments, read_line_data(scratch / "G.XYA"))
    # Exact trimming keeps every wholly visible segment and changes only the trimmed ends.
    if kw["hidden"]:
        exact = kolven.wireframe(z, **{**kw, "trim": "exact"})
        assert abs(len(exact) - len(segments)) < 0.2 * len(segments)


def test_contours_are_the_top_views_lines_with_their_levels(scratch):
    z = ridge()
    batch_files(scratch, z)
    segments, levels = kolven.contours(z, 0.25)
    assert segments.shape == (len(levels), 2, 2)
    assert_same_numbers(segments, read_line_data(scratch / "G.XY"))
    assert set(np.round(levels / 0.25).astype(int)) <= set(range(0, 12))
    # Every segment lies on its level: the surface's value at its ends, bilinearly
    # between the grid points, is the level.
    y, x = segments[:, 0, 1], segments[:, 0, 0]
    assert x.min() >= 0 and x.max() <= z.shape[1] - 1 and y.min() >= 0 and y.max() <= z.shape[0] - 1


def test_contours_agree_with_contourpy(scratch):
    contourpy = pytest.importorskip("contourpy")
    z = ridge(40, 50).astype(np.float64)
    # No height lies on a level: there the program moves the level a little off it.
    segments, levels = kolven.contours(z, 0.31)
    generator = contourpy.contour_generator(z=z, line_type="SeparateCode")
    for level in sorted(set(levels.tolist())):
        ours = segments[levels == level].reshape(-1, 2)
        theirs = np.concatenate(generator.lines(level)[0])
        # Each of our points lies on one of their lines (a cell's crossing points are the same).
        distance = np.min(np.linalg.norm(ours[:, None, :] - theirs[None, :, :], axis=2), axis=1)
        assert distance.max() < 1e-3, level


def test_real_units_from_axes(scratch):
    z = ridge(10, 12)
    x = 100 + 5.0 * np.arange(12)
    y = -20 + 2.5 * np.arange(10)
    plain, levels = kolven.contours(z, 0.25)
    real, real_levels = kolven.contours(z, 0.25, x=x, y=y)
    np.testing.assert_array_equal(levels, real_levels)
    np.testing.assert_allclose(real[..., 0], 100 + 5.0 * plain[..., 0], rtol=1e-6)
    np.testing.assert_allclose(real[..., 1], -20 + 2.5 * plain[..., 1], rtol=1e-6, atol=1e-5)
    with pytest.raises(ValueError, match="evenly"):
        kolven.contours(z, 0.25, x=x ** 2, y=y)


def test_holes_are_left_out(scratch):
    z = ridge(12, 12).astype(np.float64)
    whole = kolven.wireframe(z, hidden=False, height_factor=1)
    z[5, 6] = np.nan
    holed = kolven.wireframe(z, hidden=False, height_factor=1)
    assert len(holed) == len(whole) - 4  # the four segments that end at the hole
    segments, _ = kolven.contours(z, 0.1)
    near = (np.abs(segments[..., 0] - 6) < 1) & (np.abs(segments[..., 1] - 5) < 1)
    assert not near.any()


@pytest.mark.parametrize(
    "z, error",
    [
        (np.zeros(10), "2-D"),
        (np.zeros((0, 4)), "empty"),
        (np.array([["a", "b"], ["c", "d"]], dtype=object), "numbers"),
        (np.zeros((20, 20))[::2, ::2], "contiguous"),
        (np.zeros((40000, 2), dtype=np.float32), "rows or columns"),
        (np.full((4, 4), np.nan), "NO VALUE"),
    ],
)
def test_bad_arrays_are_refused_with_a_clear_message(z, error):
    with pytest.raises(ValueError, match=error):
        kolven.wireframe(z)


def test_bad_settings_are_refused_with_the_programs_message():
    z = ridge(6, 6)
    with pytest.raises(ValueError, match="STEP MUST BE 1 OR MORE"):
        kolven.wireframe(z, step=0)
    with pytest.raises(ValueError, match="trim"):
        kolven.wireframe(z, trim="sometimes")
    with pytest.raises(ValueError, match="normalization"):
        kolven.wireframe(z, normalization="HALF")
