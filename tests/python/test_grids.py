import numpy as np
import pytest

import kolven
from conftest import ridge, write_text_grid


def test_read_grid_reads_every_kind_the_program_reads_with_its_axes(scratch):
    z = ridge(5, 7)
    np.save(scratch / "A.npy", z.astype(">f8"))
    write_text_grid(scratch / "A.DAT", z)
    with open(scratch / "A.csv", "w") as f:
        f.write("," + ",".join(str(10 + 2 * c) for c in range(7)) + "\n")
        for r in range(5):
            f.write(str(100 + 5 * r) + "," + ",".join(repr(float(v)) for v in z[r]) + "\n")

    for name, kw in [("A.npy", {}), ("A.DAT", {"nx": 7, "ny": 5}), ("A.csv", {})]:
        g = kolven.read_grid(str(scratch / name), **kw)
        assert g.z.shape == (5, 7) and g.z.dtype == np.float32, name
        np.testing.assert_array_equal(g.z, z, err_msg=name)
        assert not g.has_holes
    g = kolven.read_grid(str(scratch / "A.csv"))
    np.testing.assert_allclose(g.x, 10 + 2 * np.arange(7))
    np.testing.assert_allclose(g.y, 100 + 5 * np.arange(5))


def test_read_grid_keeps_holes_and_refuses_what_it_cannot_read(scratch):
    z = ridge(4, 4)
    z[1, 2] = np.nan
    np.save(scratch / "H.npy", z)
    g = kolven.read_grid(str(scratch / "H.npy"))
    assert g.has_holes and np.isnan(g.z[1, 2]) and np.isfinite(g.z).sum() == 15

    with pytest.raises(OSError, match="NO FILE"):
        kolven.read_grid(str(scratch / "missing.tif"))
    (scratch / "bad.npy").write_bytes(b"\x93NUMPY\x01\x00garbage")
    with pytest.raises(ValueError):
        kolven.read_grid(str(scratch / "bad.npy"))
    write_text_grid(scratch / "T.DAT", z)
    with pytest.raises(ValueError, match="sizes"):
        kolven.read_grid(str(scratch / "T.DAT"))
