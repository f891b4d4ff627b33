#!/usr/bin/python3
"""Writes the small SOFA files that the HRTF tests load.

The files are laid out the way libmysofa 1.3 can read them: HDF5 object
headers of version 2 (libver "latest"), tracked creation order, fixed-length
attribute strings, netCDF-style dimension scales and no dimension lists.
Every dataset is stored contiguously and uncompressed: the library parses
chunked datasets of files written by current HDF5 versions wrongly, and
reads the root group's links only when they sit in one direct block of its
fractal heap: from 9 (below that they are stored compactly) to about 24.
The optional string dimension "S" is left out to stay within that.

Every response encodes where it came from, so that tests can tell the sets,
distances, measurements and ears apart after splitting:
  value at tap 0           = code (see response_code)
  value at tap 1 + distance = code / 2

Usage: scripts/make_sofa_fixtures.py [output folder]
(default: tests/fixtures/sofa next to this script's repository)
"""

import os
import sys

import h5py
import numpy as np

DIM_NAME = "This is a netCDF dimension but not a netCDF variable.%10d"

# Measurement directions (azimuth counter-clockwise, elevation, distance):
# the seven speaker directions plus the back.
AZIMUTHS = [0.0, 30.0, 90.0, 150.0, 180.0, 210.0, 270.0, 330.0]
DISTANCE = 1.2
RATE = 44100.0
N_MAIN = 256
N_NEAR = 224
NEAR_DISTANCES = [0.2, 0.5, 1.0]
N_EXTRA = 64
EXTRA_DISTANCES = [0.5, 1.5]
LEVEL_LENGTHS = [256.0, 200.0, 128.0]


def response_code(set_index, distance, measurement, ear):
    """set 0 main, 1 near-field, 2 extra."""
    return 0.5 + 0.1 * set_index + 0.01 * distance + 0.001 * measurement + 0.0001 * ear


def responses(set_index, num_distances, num_measurements, length):
    data = np.zeros((num_distances, num_measurements, 2, length))
    for d in range(num_distances):
        for m in range(num_measurements):
            for ear in range(2):
                code = response_code(set_index, d, m, ear)
                data[d, m, ear, 0] = code
                data[d, m, ear, 1 + d] = code / 2
    return data


def set_text(obj, name, value):
    """A fixed-length, NUL-terminated ASCII attribute, as netCDF writes them."""
    raw = value.encode("ascii") + b"\0"
    string_type = h5py.h5t.C_S1.copy()
    string_type.set_size(len(raw))
    string_type.set_strpad(h5py.h5t.STR_NULLTERM)
    attribute = h5py.h5a.create(obj.id, name.encode("ascii"), string_type, h5py.h5s.create(h5py.h5s.SCALAR))
    attribute.write(np.array(raw, dtype="S%d" % len(raw)))


def add_dimension(f, name, size, dtype=">f4"):
    d = f.create_dataset(name, data=np.zeros(size, dtype=dtype), track_order=True)
    set_text(d, "CLASS", "DIMENSION_SCALE")
    set_text(d, "NAME", DIM_NAME % size)


def add_variable(f, name, values, attrs=None):
    values = np.asarray(values, dtype="<f8")
    d = f.create_dataset(name, data=values, track_order=True)
    for key, value in (attrs or {}).items():
        set_text(d, key, value)


def write(path, conventions="SOFA", dims=None, skip_dims=(), source_type="spherical",
          near=True, extra=True, near_values=None, level_lengths=LEVEL_LENGTHS,
          ir=None, rate=RATE, extra_dims_as_variables=True, empty_units=False,
          n_main=N_MAIN, n_near=N_NEAR, n_extra=N_EXTRA, delay=((0.0, 0.0),)):
    m = len(AZIMUTHS)
    dims = dict({"I": 1, "C": 3, "R": 2, "E": 1, "N": n_main, "M": m}, **(dims or {}))

    with h5py.File(path, "w", libver="earliest", track_order=True) as f:
        set_text(f, "Conventions", conventions)
        set_text(f, "Version", "1.0")
        set_text(f, "SOFAConventions", "SimpleFreeFieldHRIR")
        set_text(f, "SOFAConventionsVersion", "1.0")
        set_text(f, "DataType", "FIR")
        set_text(f, "RoomType", "free field")

        for name in ["I", "C", "R", "E", "N", "M"]:
            if name not in skip_dims:
                add_dimension(f, name, dims[name])

        if extra_dims_as_variables:
            # The additional dimensions are stored as 64-bit floats, which the
            # library hands over as user-defined variables.
            if near:
                add_dimension(f, "N_NFIR", n_near, "<f8")
                add_dimension(f, "M_NF", len(NEAR_DISTANCES), "<f8")
            if extra:
                add_dimension(f, "N_CFIR", n_extra, "<f8")
                add_dimension(f, "M_CF", len(EXTRA_DISTANCES), "<f8")

        add_variable(f, "ListenerPosition", [[0.0, 0.0, 0.0]], {"Type": "cartesian", "Units": "metre"})
        add_variable(f, "ReceiverPosition", [[[0.0], [0.09], [0.0]], [[0.0], [-0.09], [0.0]]],
                     {"Type": "cartesian", "Units": "metre"})
        if source_type == "spherical":
            positions = [[az, 0.0, DISTANCE] for az in AZIMUTHS]
            units = "degree, degree, metre"
        else:
            positions = [[DISTANCE * np.cos(np.radians(az)), DISTANCE * np.sin(np.radians(az)), 0.0]
                         for az in AZIMUTHS]
            units = "metre"
        add_variable(f, "SourcePosition", positions, {"Type": source_type, "Units": "" if empty_units else units})
        add_variable(f, "EmitterPosition", [[[0.0], [0.0], [0.0]]], {"Type": "cartesian", "Units": "metre"})
        add_variable(f, "ListenerUp", [[0.0, 0.0, 1.0]])
        add_variable(f, "ListenerView", [[1.0, 0.0, 0.0]], {"Type": "cartesian", "Units": "metre"})

        if ir is None:
            ir = responses(0, 1, m, n_main)[0]
        add_variable(f, "Data.IR", ir)
        add_variable(f, "Data.SamplingRate", [rate], {"Units": "hertz"})
        add_variable(f, "Data.Delay", delay)

        if near:
            add_variable(f, "Data.NFlist", NEAR_DISTANCES)
            if near_values is None:
                near_values = responses(1, len(NEAR_DISTANCES), m, n_near)
            add_variable(f, "Data.NFIR", near_values)
        if extra:
            add_variable(f, "Data.CFlist", EXTRA_DISTANCES)
            add_variable(f, "Data.CFIR", responses(2, len(EXTRA_DISTANCES), m, n_extra))
        if level_lengths is not None:
            add_variable(f, "Data.IRlengths", level_lengths)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "tests", "fixtures", "sofa")
    os.makedirs(out, exist_ok=True)
    p = lambda name: os.path.join(out, name)

    # The full set: main, near-field and extra sets and the level table.
    write(p("full.sofa"))
    # The other files are kept short: they only test counts and flags.
    small = {"n_main": 32, "n_near": 16, "n_extra": 8}

    # Standard content only.
    write(p("plain.sofa"), near=False, extra=False, level_lengths=None, **small)
    # Five levels, cartesian source positions, 48 kHz responses.
    write(p("five_levels_cartesian_48k.sofa"), level_lengths=[32.0, 30.0, 24.0, 16.0, 8.0],
          source_type="cartesian", rate=48000.0, near=False, extra=False, **small)
    # One level length; a "Units" attribute without a value.
    write(p("one_level_empty_units.sofa"), level_lengths=[16.0], empty_units=True, near=False, extra=False,
          **small)
    # One additional set each.
    write(p("near_only.sofa"), extra=False, **small)
    write(p("extra_only.sofa"), near=False, **small)

    # Files to reject or whose additional sets count as absent.
    write(p("bad_conventions.sofa"), conventions="NETCDF", **small)
    write(p("missing_dimension.sofa"), skip_dims=("M",), **small)
    write(p("three_receivers.sofa"), dims={"R": 3}, **small)
    write(p("short_ir.sofa"), ir=responses(0, 1, len(AZIMUTHS), 32)[0][:, :, :20], **small)
    write(p("near_count_mismatch.sofa"), near_values=responses(1, 2, len(AZIMUTHS), 16), extra=False, **small)
    write(p("near_flagged_empty.sofa"), near_values=np.zeros((0,)), extra=False, **small)
    # Interaural delays in Data.Delay: whole samples per measurement and ear
    # (M x R) at 48 kHz, a fractional one per ear (I x R), and absurd ones.
    write(p("delays_48k.sofa"), rate=48000.0, near=False, extra=False, level_lengths=None,
          delay=[(m, m + 10.0) for m in range(len(AZIMUTHS))], **small)
    write(p("fractional_delay.sofa"), near=False, extra=False, level_lengths=None, delay=[(0.0, 2.5)], **small)
    write(p("negative_delay.sofa"), near=False, extra=False, delay=[(0.0, -3.0)], **small)
    write(p("long_delay.sofa"), near=False, extra=False, delay=[(0.0, 2 * RATE)], **small)
    write(p("delay_count_mismatch.sofa"), near=False, extra=False, delay=[(0.0, 1.0, 2.0)], **small)
    with open(p("not_hdf5.sofa"), "wb") as f:
        f.write(b"This is not an HDF5 file.\n" * 4)


if __name__ == "__main__":
    main()
