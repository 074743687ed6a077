#!/usr/bin/env python3
"""Writes damaged copies of chosen seeds into their targets' corpora, as a damaged file reaches
the game: cut in half, its first 256 bytes zeroed, or 16 bits flipped. The positions come from a
generator seeded by the file's name, so a rerun writes the same bytes. Run from anywhere:
    fuzz/damage-seeds.py
"""
import pathlib
import random

CORPUS = pathlib.Path(__file__).resolve().parent / "corpus"

# (target, seed, damage kinds)
SEEDS = [
    ("NavTileFuzz", "strip-of-two-quads", ("cut", "zeroed", "flipped")),
    ("LocalTextFuzz", "one-sentence", ("cut", "zeroed")),
    ("LocalTextFuzz", "old-vector", ("cut", "zeroed")),
    ("SaveSlotFuzz", "Full_Record.ob", ("cut", "flipped")),
    ("PlayerProfileFuzz", "Profile_1_5.ob", ("cut",)),
    ("SoundDecodeFuzz", "click.ogg", ("cut",)),
    ("BankSetFuzz", "sample", ("cut", "zeroed")),
]


def damage(data: bytes, kind: str, name: str) -> bytes:
    if kind == "cut":
        return data[: len(data) // 2]
    if kind == "zeroed":
        count = min(256, len(data))
        return bytes(count) + data[count:]
    if kind == "flipped":
        out = bytearray(data)
        rng = random.Random(name)
        for _ in range(16):
            bit = rng.randrange(len(out) * 8)
            out[bit // 8] ^= 1 << (bit % 8)
        return bytes(out)
    raise ValueError(kind)


def main() -> None:
    for target, seed, kinds in SEEDS:
        data = (CORPUS / target / seed).read_bytes()
        for kind in kinds:
            name = f"damaged-{kind}-{seed}"
            (CORPUS / target / name).write_bytes(damage(data, kind, name))
            print(f"{target}/{name}")


if __name__ == "__main__":
    main()
