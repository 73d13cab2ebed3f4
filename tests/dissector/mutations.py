#!/usr/bin/env python3
"""Hostile input for the dissector's test: COUNT messages made from the
message files given by edits with a fixed seed (bytes cut out, markup and
references put in, bytes changed, messages cut short, some converted to
UTF-16LE, some given a size word), written to OUT as m0000.bin, m0001.bin...

    mutations.py SEED COUNT OUT MESSAGE...
"""
import os
import random
import sys

TOKENS = [b"<", b">", b"</", b"/>", b"&", b";", b"&amp;", b"&#x41;", b"&#1114112;", b"&nbsp;",
          b"<?xml", b"<boot", b"</boot>", b"\0", b"\0\0", b"\xff\xfe", b"\x81", b"\x81\x30",
          b'type="r"', b"<item1>", b"<![CDATA[", b"]]>", b"<!--", b"-->", b'"', b"'", b"\r\n",
          b"<param>", b'<dest type="zz">', b"<cmd>", b"</cmd>", b"99999999999999",
          b"\x00\x00\x01\x00"]


def mutate(message, rng):
    m = bytearray(message)
    for _ in range(rng.randint(1, 8)):
        op = rng.random()
        at = rng.randint(0, len(m))
        if op < 0.3:
            del m[at:at + rng.randint(1, 20)]
        elif op < 0.6:
            m[at:at] = rng.choice(TOKENS)
        elif op < 0.8 and m:
            m[min(at, len(m) - 1)] = rng.randint(0, 255)
        else:
            del m[at:]
    if rng.random() < 0.1:
        m = bytearray(bytes(m).decode("gb18030", "replace").encode("utf-16-le"))
    if rng.random() < 0.1:
        m[0:0] = len(m).to_bytes(4, "little")
    return bytes(m)


def main():
    seed, count, out, files = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4:]
    rng = random.Random(seed)
    messages = [open(f, "rb").read() for f in sorted(files)]
    os.makedirs(out, exist_ok=True)
    for i in range(count):
        with open(os.path.join(out, "m%04d.bin" % i), "wb") as f:
            f.write(mutate(rng.choice(messages), rng) or b"<")


if __name__ == "__main__":
    main()
