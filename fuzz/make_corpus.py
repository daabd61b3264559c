#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into fuzz/corpus.

    fuzz/make_corpus.py BUILD/src/talvane-cli

Valid files come from talvane-cli itself (records of 256 samples, so that the files stay
small); the others are built here byte by byte: headers cut short, counts that lie, keys
with values of every sign and size, text that is not ASCII, lines without CR LF, "," as
the decimal separator, damaged record headers and random bytes. Files that once crashed a
target are kept in the corpus by hand and are not written here.
"""

import base64
import binascii
import os
import random
import struct
import subprocess
import sys
import tempfile

CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
BLOCK = 512


def header(lines, terminator=b"\r\n", fill=b"\0"):
    """A header block of KEY=value lines, filled up to 512 bytes (cut when longer)."""
    text = b"".join(
        (line if isinstance(line, bytes) else line.encode("latin-1")) + terminator
        for line in lines
    )
    return (text + fill * BLOCK)[:BLOCK]


def standard_lines(nc=1, nbd=None, nr=1, version="7", extra=(), channels=None, ident="seed"):
    """The lines talvane-cli writes, with the given counts; `extra` replaces keys by name."""
    nbd = nc if nbd is None else nbd  # 256 samples per channel
    lines = [
        ("VER", version),
        ("NC", str(nc)),
        ("NBA", "1"),
        ("NBD", str(nbd)),
        ("AD", "0.150000005960464"),
        ("NR", str(nr)),
        ("DT", "0.00999999974737875"),
        ("NZ", "0"),
    ]
    for c in range(nc if channels is None else channels):
        lines += [
            (f"YO{c}", str(nc - 1 - c)),
            (f"YU{c}", "mV"),
            (f"YN{c}", "Vm" if c == 0 else "Im"),
            (f"YG{c}", "1.00000004749745"),
            (f"YAG{c}", "1"),
            (f"YZ{c}", "0"),
            (f"YR{c}", "0"),
        ]
    lines.append(("ID", ident))
    replaced = dict(extra)
    out = []
    for key, value in lines:
        if key in replaced:
            value = replaced.pop(key)
            if value is None:
                continue
        out.append(f"{key}=".encode() + (value if isinstance(value, bytes) else value.encode("latin-1")))
    for key, value in replaced.items():
        if value is not None:
            out.append(f"{key}=".encode() + (value if isinstance(value, bytes) else value.encode("latin-1")))
    return out


def record_header(status=b"ACCEPTED", rectype=b"TEST", number=1.0, interval_ms=0.01,
                  ranges=(0.15, 0.15), ident=b"record", raw_floats=None):
    block = bytearray(BLOCK)
    block[0:8] = status.ljust(8)[:8]
    block[8:12] = rectype.ljust(4)[:4]
    floats = raw_floats or [struct.pack("<f", v) for v in (number, 0.0, interval_ms, *ranges)]
    for i, packed in enumerate(floats):
        block[12 + 4 * i:16 + 4 * i] = packed
    block[245:261] = ident.ljust(16)[:16]
    return bytes(block)


def samples(count, fn):
    return b"".join(struct.pack("<H", (fn(i) + 2048) & 0xFFFF) for i in range(count))


def data_file(nc=1, per_channel=256, records=1, fn=lambda i: (i * 37) % 4096 - 2048, **kw):
    body = header(standard_lines(nc=nc, nbd=(per_channel * nc) // 256, nr=records, **kw))
    for n in range(1, records + 1):
        body += record_header(number=float(n), ident=f"record {n}".encode())
        body += samples(per_channel * nc, fn)
    return body


CONDITIONS_SEED_RUN = ["--duration", "2.56", "--sweeps", "2", "--stimulus", "nerve",
                       "--ion", "Ca=0.5", "--ion", "Mg=5", "--drug", "tub=5e-7"]


def conditions_seeds(valid):
    """Conditions files: the valid one, variants the reader takes, and broken ones."""
    def edit(old, new, count=1):
        assert old in valid, old
        return valid.replace(old, new, count)

    lines = valid.split(b"\n")
    second = next(i for i, line in enumerate(lines) if b'"record": 2' in line)
    unknown_second = b"\n".join(lines[:second] + [b"    null"] + lines[second + 1:])
    crc = valid.index(b'"records_crc32": "') + len(b'"records_crc32": "')
    return {
        "conditions-valid.json": valid,
        "conditions-valid-unknown-record.json": unknown_second,
        "conditions-valid-compact.json": b"".join(valid.split()),
        "conditions-empty.json": b"",
        "conditions-cut-short.json": valid[: len(valid) // 2],
        "conditions-byte-order-mark.json": b"\xef\xbb\xbf" + valid,
        "conditions-trailing-comma.json": edit(b"\n  ]", b",\n  ]"),
        "conditions-other-format.json": edit(b"talvane-conditions", b"talvane-settings"),
        "conditions-version-4.json": edit(b'"version": 1', b'"version": 4'),
        "conditions-version-float.json": edit(b'"version": 1', b'"version": 1.0'),
        "conditions-unknown-member.json": edit(b'"version"', b'"comment": "x", "version"'),
        "conditions-duplicate-member.json": edit(b'"version": 1', b'"version": 1, "version": 1'),
        "conditions-count-3.json": edit(b'"record_count": 2', b'"record_count": 3'),
        "conditions-crc-zero.json": valid[:crc] + b"00000000" + valid[crc + 8:],
        "conditions-crc-upper-case.json": valid[:crc] + b"ABCDEF12" + valid[crc + 8:],
        "conditions-samples-512.json": edit(b'"samples_per_record": 256',
                                            b'"samples_per_record": 512'),
        "conditions-calcium-negative.json": edit(b'"Ca_mM": 0.5', b'"Ca_mM": -0.5'),
        "conditions-drug-2-molar.json": edit(b'"tubocurarine_M": 5e-07', b'"tubocurarine_M": 2'),
        "conditions-number-huge.json": edit(b'"K_mM": 5', b'"K_mM": 1e999'),
        "conditions-number-nan.json": edit(b'"K_mM": 5', b'"K_mM": NaN'),
        "conditions-number-string.json": edit(b'"K_mM": 5', b'"K_mM": "5"'),
        "conditions-record-order.json": edit(b'"record": 2', b'"record": 1'),
        "conditions-stimulus-unknown.json": edit(b'"nerve"', b'"brain"'),
        "conditions-stimulus-surrogate.json": edit(b'"nerve"', b'"\\ud800"'),
        "conditions-stimulus-not-utf8.json": edit(b'"nerve"', b'"n\xc3rve"'),
        "conditions-control-character.json": edit(b'"nerve"', b'"ne\trve"'),
        "conditions-entry-number.json": unknown_second.replace(b"    null", b"    7"),
        "conditions-records-object.json": edit(b'"records": [', b'"records": {"a": [') + b"}",
        "conditions-top-list.json": b"[" + valid + b"]",
        "conditions-deep-nesting.json": b"[" * 5000 + b"]" * 5000,
    }


def exercise_conditions_seeds(labelled):
    """Version 2 conditions files, with the labels of an exercise and its hidden ions."""
    def edit(old, new, count=1):
        assert old in labelled, old
        return labelled.replace(old, new, count)

    return {
        "conditions-valid-exercise.json": labelled,
        "conditions-exercise-in-version-1.json": edit(b'"version": 2', b'"version": 1'),
        "conditions-exercise-empty-list.json": edit(b'["Solution B"]', b'[]', 2),
        "conditions-exercise-label-number.json": edit(b'["Solution B"]', b'[7]'),
        "conditions-exercise-label-quote.json": edit(b'["Solution B"]', b'["Solution \\"B"]'),
        "conditions-exercise-label-long.json": edit(b'["Solution B"]', b'["' + b"B" * 33 + b'"]'),
        "conditions-exercise-not-list.json": edit(b'["Solution B"]', b'"Solution B"'),
        "conditions-null-ion-without-exercise.json": edit(b',\n      "exercise": ["Solution B"]',
                                                          b""),
    }


# The coding of the exercise file (src/core/app/ExerciseFile.h), for the seeds that a
# program with a sound writer never writes.
def exercise_file(content, version=b"1", crc=None, magic=b"talvane-exercise"):
    state = 0x7A1BA4E5
    coded = bytearray()
    for byte in content:
        state ^= (state << 13) & 0xFFFFFFFF
        state ^= state >> 17
        state ^= (state << 5) & 0xFFFFFFFF
        coded.append(byte ^ (state & 0xFF))
    if crc is None:
        crc = binascii.crc32(content)
    text = base64.b64encode(bytes(coded))
    lines = [text[i:i + 64] for i in range(0, len(text), 64)]
    return b"\n".join([magic, b"version " + version, b"crc32 %08x" % crc] + lines) + b"\n"


def exercise_seeds():
    drug = b"label Drug X\ndrug tubocurarine 5e-07\n"
    both = drug + b"label Solution B\nion K 20\nion Ca 1\n"
    valid = exercise_file(both)
    return {
        "exercise-valid.qex": exercise_file(drug),
        "exercise-valid-combined.qex": valid,
        "exercise-valid-crlf.qex": valid.replace(b"\n", b"\r\n"),
        "exercise-valid-control.qex": exercise_file(b"label Control\n"),
        "exercise-empty.qex": b"",
        "exercise-magic-only.qex": b"talvane-exercise\n",
        "exercise-other-magic.qex": exercise_file(both, magic=b"talvane-exercises"),
        "exercise-version-9.qex": exercise_file(both, version=b"9"),
        "exercise-version-garbage.qex": exercise_file(both, version=b"\xff1"),
        "exercise-crc-wrong.qex": exercise_file(both, crc=binascii.crc32(both) ^ 1),
        "exercise-base64-damaged.qex": valid[:-2] + b"*\n",
        "exercise-base64-cut.qex": valid[:-3] + b"\n",
        "exercise-no-content.qex": exercise_file(b""),
        "exercise-unknown-drug.qex": exercise_file(b"label X\ndrug curare 1e-06\n"),
        "exercise-short-drug-name.qex": exercise_file(b"label X\ndrug tub 1e-06\n"),
        "exercise-drug-before-label.qex": exercise_file(b"drug tubocurarine 1e-06\nlabel X\n"),
        "exercise-drug-2-molar.qex": exercise_file(b"label X\ndrug tubocurarine 2\n"),
        "exercise-drug-negative.qex": exercise_file(b"label X\ndrug tubocurarine -1e-06\n"),
        "exercise-drug-nan.qex": exercise_file(b"label X\ndrug tubocurarine nan\n"),
        "exercise-drug-twice.qex": exercise_file(drug + b"drug tubocurarine 1e-06\n"),
        "exercise-drugs-add-beyond-1-molar.qex": exercise_file(
            b"label X\ndrug tubocurarine 0.75\nlabel Y\ndrug tubocurarine 0.75\n"),
        "exercise-ion-zero.qex": exercise_file(b"label X\nion K 0\n"),
        "exercise-ion-huge.qex": exercise_file(b"label X\nion Na 1e39\n"),
        "exercise-ion-lower-case.qex": exercise_file(b"label X\nion k 20\n"),
        "exercise-ion-fixed-twice.qex": exercise_file(
            b"label X\nion K 20\nlabel Y\nion K 10\n"),
        "exercise-label-twice.qex": exercise_file(b"label X\nlabel X\n"),
        "exercise-label-empty.qex": exercise_file(b"label \n"),
        "exercise-label-long.qex": exercise_file(b"label " + b"X" * 33 + b"\n"),
        "exercise-valid-utf8-label.qex": exercise_file("label L\u00f6sung B\n".encode("utf-8")),
        "exercise-label-not-utf8.qex": exercise_file(b"label L\xf6sung B\n"),
        "exercise-label-bidi-override.qex": exercise_file("label Drug \u202eX\n".encode("utf-8")),
        "exercise-valid-group.qex": exercise_file(b"identity K7QF2M9D\nsequence 3\n" + both,
                                                  version=b"2"),
        "exercise-identity-in-version-1.qex": exercise_file(b"identity K7QF2M9D\n" + both),
        "exercise-identity-bad.qex": exercise_file(b"identity K7QF2M9\n" + both, version=b"2"),
        "exercise-sequence-zero.qex": exercise_file(b"identity K7QF2M9D\nsequence 0\n" + both,
                                                    version=b"2"),
        "exercise-sequence-huge.qex": exercise_file(b"sequence 1000000\n" + both, version=b"2"),
        "exercise-nine-labels.qex": exercise_file(
            b"".join(b"label L%d\n" % i for i in range(9))),
        "exercise-blank-line.qex": exercise_file(drug + b"\n"),
        "exercise-value-missing.qex": exercise_file(b"label X\nion K\n"),
    }


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_corpus.py PATH/TO/talvane-cli")
    cli = sys.argv[1]
    os.makedirs(CORPUS, exist_ok=True)
    files = {}

    # Written by the program.
    with tempfile.TemporaryDirectory() as tmp:
        runs = {
            "valid-1-record.qel": ["--sweeps", "1"],
            "valid-2-records-muscle.qel": ["--sweeps", "2", "--stimulus", "muscle",
                                           "--comment", "muscle stimulus"],
            "valid-3-records-nerve-drugs.qel": ["--sweeps", "3", "--stimulus", "nerve",
                                                "--drug", "tub=1e-6", "--ion", "Ca=4",
                                                "--note", "nerve, tubocurarine"],
        }
        for name, args in runs.items():
            path = os.path.join(tmp, name)
            subprocess.run([cli, "run", "--out", path, "--duration", "2.56", *args],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            with open(path, "rb") as f:
                files[name] = f.read()
        # The conditions file of the experiment that talvane_conditions_fuzzer reads
        # conditions against (kConditionsSeedRun in FuzzEntryPoints.h: keep them the same).
        seed = os.path.join(tmp, "seed.qel")
        subprocess.run([cli, "run", "--out", seed, *CONDITIONS_SEED_RUN], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(os.path.join(tmp, "seed.conditions.json"), "rb") as f:
            conditions = f.read()
        # The same records, the calcium and magnesium hidden in an exercise.
        exercise = os.path.join(tmp, "seed.qex")
        subprocess.run([cli, "exercise", "make", "--out", exercise, "--label", "Solution B",
                        "--ion", "Ca=0.5", "--ion", "Mg=5"], check=True)
        labelled_run = [a for a in CONDITIONS_SEED_RUN if a not in ("--ion", "Ca=0.5", "Mg=5")]
        subprocess.run([cli, "run", "--out", seed, "--exercise", exercise, *labelled_run],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(os.path.join(tmp, "seed.conditions.json"), "rb") as f:
            labelled = f.read()
    files.update(conditions_seeds(conditions))
    files.update(exercise_conditions_seeds(labelled))
    files.update(exercise_seeds())
    valid = files["valid-1-record.qel"]
    valid3 = files["valid-3-records-nerve-drugs.qel"]

    def with_header(lines, body=valid[BLOCK:], **kw):
        return header(lines, **kw) + body

    # Two channels, and the layout of files older than version 6.
    files["valid-2-channels.qel"] = data_file(nc=2, per_channel=128, records=2)
    files["valid-version-5-layout.qel"] = data_file(
        records=1, version="5", extra=[("YO0", None)])

    # Headers cut short.
    files["empty.qel"] = b""
    files["header-cut-100.qel"] = valid[:100]
    files["header-cut-511.qel"] = valid[:511]
    files["header-only.qel"] = valid[:BLOCK]
    files["all-zero-header.qel"] = bytes(BLOCK) + valid[BLOCK:]

    # Record counts.
    for name, nr in [("nr-lying-5-of-1", "5"), ("nr-huge", "2147483647"),
                     ("nr-overflow", "99999999999"), ("nr-negative", "-1"),
                     ("nr-zero-corrected", "0"), ("nr-not-a-number", "three"),
                     ("nr-fraction", "2.5"), ("nr-plus-sign", "+1"), ("nr-empty", "")]:
        files[f"{name}.qel"] = with_header(standard_lines(extra=[("NR", nr)]), valid3[BLOCK:])
    files["nr-missing-corrected.qel"] = with_header(standard_lines(extra=[("NR", None)]),
                                                    valid3[BLOCK:])
    files["record-cut-short.qel"] = valid3[:-300]
    files["record-header-only.qel"] = valid3[:BLOCK + 2 * (BLOCK + 512) + BLOCK]

    # Data blocks per record.
    for name, nbd in [("nbd-zero", "0"), ("nbd-negative", "-4"), ("nbd-huge", "2147483647"),
                      ("nbd-overflow", "4294967298"), ("nbd-64-max", "64"),
                      ("nbd-65-too-long", "65"), ("nbd-3", "3"), ("nbd-missing", None)]:
        files[f"{name}.qel"] = with_header(standard_lines(extra=[("NBD", nbd)]))

    # Channel counts and offsets.
    for name, nc in [("nc-0", "0"), ("nc-3", "3"), ("nc-huge", "2147483647"),
                     ("nc-negative", "-2"), ("nc-missing", None)]:
        files[f"{name}.qel"] = with_header(standard_lines(extra=[("NC", nc)]))
    files["nc-2-one-block.qel"] = with_header(standard_lines(nc=2, nbd=1))
    files["nc-2-channel-keys-missing.qel"] = with_header(standard_lines(nc=2, channels=0))
    files["yo-out-of-range.qel"] = with_header(standard_lines(extra=[("YO0", "5")]))
    files["yo-negative.qel"] = with_header(standard_lines(extra=[("YO0", "-1")]))

    # Values of every sign and size.
    extremes = [
        ("values-int-max", [("YZ0", "2147483647"), ("YR0", "2147483647"), ("NZ", "2147483647")]),
        ("values-int-min", [("YZ0", "-2147483648"), ("YR0", "-2147483648"), ("NZ", "-2147483648")]),
        ("values-int-overflow", [("YZ0", "99999999999999999999"), ("YO0", "4294967296")]),
        ("values-float-huge", [("YG0", "1e39"), ("AD", "3.5e38"), ("DT", "1e308"),
                               ("YAG0", "-1e300"), ("VER", "1e40")]),
        ("values-float-tiny", [("YG0", "1e-45"), ("AD", "-1e-320"), ("DT", "1e-400"),
                               ("YAG0", "-0")]),
        ("values-gain-zero", [("YG0", "0"), ("YAG0", "0"), ("AD", "0"), ("DT", "0")]),
        ("values-negative", [("YG0", "-1"), ("AD", "-0.15"), ("DT", "-0.01"), ("YZ0", "-2048"),
                             ("VER", "-7")]),
        ("values-nan-inf", [("YG0", "nan"), ("AD", "inf"), ("DT", "-inf"), ("YAG0", "NaN"),
                            ("VER", "nan")]),
        ("values-garbage", [("YG0", "1..2"), ("AD", "--1"), ("DT", "1e"), ("YAG0", "0x10"),
                            ("YZ0", "12abc"), ("VER", " ")]),
        ("values-exponent-huge", [("YG0", "1e99999999999"), ("DT", "1e-99999999999"),
                                  ("AD", "0." + "0" * 300 + "1")]),
    ]
    for name, extra in extremes:
        files[f"{name}.qel"] = with_header(standard_lines(extra=extra))

    # "," as the decimal separator, and a mixture of both.
    files["comma-decimals.qel"] = with_header(standard_lines(extra=[
        ("AD", "0,150000005960464"), ("DT", "0,00999999974737875"), ("YG0", "1,00000004749745"),
        ("YAG0", "2,5"), ("VER", "7,0")]))
    files["comma-and-point.qel"] = with_header(standard_lines(extra=[
        ("AD", "0,15.3"), ("DT", "1.000,5"), ("YG0", ",5"), ("YAG0", "5,")]))

    # Text that is not ASCII, and keys hidden in text.
    files["non-ascii-text.qel"] = with_header(standard_lines(extra=[
        ("YU0", "\u00b5V".encode("utf-8")), ("YN0", b"\x01\x7f\xff\x00Vm"),
        ("ID", bytes(range(128, 256)))]))
    files["non-ascii-record-header.qel"] = (
        valid[:BLOCK] + record_header(status=b"\xff\xfe\x00\x01ACCE", rectype=b"\x80\x90",
                                      ident=bytes(range(200, 216)))
        + valid[2 * BLOCK:])
    files["keys-in-ident-first.qel"] = with_header(
        [b"ID=NC=2 NR=9 NBD=64"] + standard_lines()[:-1])
    files["keys-without-values.qel"] = with_header([b"VER=", b"NC=", b"NBD=", b"NR=", b"YO0=",
                                                    b"YU0=", b"YN0=", b"ID="])
    files["duplicate-keys.qel"] = with_header(standard_lines() + [b"NC=2", b"NR=-1", b"NBD=0"])
    files["header-without-zero.qel"] = with_header(standard_lines(ident="x" * 600))
    files["header-filled-with-cr.qel"] = with_header(standard_lines(), fill=b"\r")

    # Line ends other than CR LF.
    files["lines-lf-only.qel"] = with_header(standard_lines(), terminator=b"\n")
    files["lines-cr-only.qel"] = with_header(standard_lines(), terminator=b"\r")
    files["lines-none.qel"] = with_header(standard_lines(), terminator=b"")
    files["lines-zero-separated.qel"] = with_header(standard_lines(), terminator=b"\0")
    files["lines-lf-cr.qel"] = with_header(standard_lines(), terminator=b"\n\r")

    # Record headers with values of every size, and samples at both ends of the range.
    odd_floats = [struct.pack("<f", v) for v in (float("nan"), float("inf"), -0.0)]
    odd_floats += [struct.pack("<I", 0x7F7FFFFF), struct.pack("<I", 0x00000001)]
    files["record-header-odd-floats.qel"] = (valid[:BLOCK] + record_header(raw_floats=odd_floats)
                                            + valid[2 * BLOCK:])
    files["record-header-zero-range.qel"] = (valid[:BLOCK] + record_header(ranges=(0.0, -0.0))
                                            + valid[2 * BLOCK:])
    files["record-header-huge-interval.qel"] = (
        valid[:BLOCK] + record_header(interval_ms=3.4e38, ranges=(-3.4e38, 3.4e38))
        + valid[2 * BLOCK:])
    files["samples-all-low.qel"] = data_file(fn=lambda i: -2048)
    files["samples-all-high.qel"] = data_file(fn=lambda i: 2047)
    files["samples-beyond-12-bits.qel"] = data_file(fn=lambda i: (-32768, 32767, -2049, 2048)[i % 4])
    files["samples-zero-level-far.qel"] = data_file(extra=[("YZ0", "-2147483648"), ("YG0", "1e-30")])

    # Random bytes, and random bytes behind a valid header.
    rng = random.Random(20240611)
    for size in (100, 512, 1536):
        files[f"random-{size}.qel"] = bytes(rng.randrange(256) for _ in range(size))
    files["random-after-header.qel"] = valid[:BLOCK] + bytes(rng.randrange(256) for _ in range(1024))
    files["random-text-header.qel"] = bytes(rng.choice(b"0123456789=,.-+eE\r\nNCRBDYOGZ")
                                            for _ in range(BLOCK)) + valid[BLOCK:]

    for name, content in files.items():
        with open(os.path.join(CORPUS, name), "wb") as f:
            f.write(content)
    total = sum(len(c) for c in files.values())
    print(f"{len(files)} files, {total} bytes, in {CORPUS}")


if __name__ == "__main__":
    main()
