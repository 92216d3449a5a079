import json
import shutil
import subprocess

import pytest

import kolven
from conftest import BINARY, SOURCE


def test_run_makes_the_batch_runs_files_and_says_what_it_made(scratch):
    for name in ("RIDGE.CFG", "RIDGE.DAT"):
        shutil.copy(SOURCE / "examples" / name, scratch / name)
    made = kolven.run(scratch / "RIDGE.CFG", outdir=scratch / "py", azimuth=40, step=2)
    batch = subprocess.run(
        [BINARY, "--batch", "RIDGE.CFG", "--outdir", "sh", "--set", "azimuth=40", "--set", "step_x=2",
         "--set", "step_y=2", "--json"],
        cwd=scratch, capture_output=True, text=True, check=True)
    expected = [json.loads(line) for line in batch.stdout.splitlines()]
    assert [(m["kind"], m["lines"], m["bytes"]) for m in made] == [(e["kind"], e["lines"], e["bytes"]) for e in expected]
    for m, e in zip(made, expected):
        assert open(m["path"], "rb").read() == open(scratch / e["path"], "rb").read(), m["path"]


def test_run_refuses_with_the_programs_messages(scratch):
    shutil.copy(SOURCE / "examples" / "RIDGE.CFG", scratch / "RIDGE.CFG")
    with pytest.raises(OSError, match="NO FILE"):
        kolven.run(scratch / "RIDGE.CFG", outdir=scratch / "out")  # its data file is not there
    with pytest.raises(ValueError, match="takes N or MAX"):
        kolven.run(scratch / "RIDGE.CFG", normalization="HALF")
    with pytest.raises(TypeError, match="no setting"):
        kolven.run(scratch / "RIDGE.CFG", colour="red")
