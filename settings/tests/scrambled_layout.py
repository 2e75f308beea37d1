#!/usr/bin/env python3
"""An independent reader and writer of the stored-credential forms, for cross-checks.

Stored form: Base64 (with padding) of the scrambled bytes of the plain bytes.
Scrambled layout (n plain bytes, key text K characters, key[i] its i-th character):
  0      version 1
  1      salt: key[0] XOR r
  2      byte 1 XOR key[1] XOR low byte of CRC-16/CCITT-FALSE(plain)
  3      byte 2 XOR key[2] XOR high byte of the CRC
  4 + k  plain[k] XOR key[(n mod K + k) mod K] XOR byte 3 + k
The key text is the Base64 of the key bytes, at most 24 characters, its last p characters "="
when cut (p: the padding of the full encoding).
Older three-digit form: per plain byte i, three decimal digits of plain[i] XOR k[(s + i) mod
len(k)], k the key's Base64 text and s = n mod len(k).

Usage:
  scrambled_layout.py scramble KEY_B64 SALT PLAIN_HEX     -> stored text
  scrambled_layout.py unscramble KEY_B64 STORED           -> plain hex (exit 1 when refused)
  scrambled_layout.py threedigit KEY_B64 PLAIN_HEX        -> three-digit text
"""
import base64
import sys


def crc16_ccitt_false(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else (crc << 1)
            crc &= 0xFFFF
    return crc


def key_text(key_bytes):
    full = base64.b64encode(key_bytes)
    if len(full) <= 24:
        return full
    pad = {1: 2, 2: 1}.get(len(key_bytes) % 3, 0)
    cut = full[:24]
    return cut[:24 - pad] + b"=" * pad


def scramble(key_bytes, salt, plain):
    key = key_text(key_bytes)
    kl = len(key)
    n = len(plain)
    crc = crc16_ccitt_false(plain)
    out = bytearray(n + 4)
    out[0] = 1
    out[1] = key[0] ^ salt
    out[2] = out[1] ^ key[1] ^ (crc & 0xFF)
    out[3] = out[2] ^ key[2] ^ (crc >> 8)
    for k in range(n):
        out[4 + k] = plain[k] ^ key[(n % kl + k) % kl] ^ out[3 + k]
    return base64.b64encode(bytes(out)).decode("ascii")


def unscramble(key_bytes, stored):
    key = key_text(key_bytes)
    kl = len(key)
    data = base64.b64decode(stored, validate=True)
    if len(data) <= 4 or data[0] != 1:
        return None
    n = len(data) - 4
    plain = bytes(data[4 + k] ^ key[(n % kl + k) % kl] ^ data[3 + k] for k in range(n))
    check = ((data[3] ^ key[2] ^ data[2]) << 8) | (data[1] ^ key[1] ^ data[2])
    return plain if crc16_ccitt_false(plain) == check else None


def three_digit(key_bytes, plain):
    k = base64.b64encode(key_bytes)
    n = len(plain)
    s = n % len(k)
    return "".join("%03d" % (plain[i] ^ k[(s + i) % len(k)]) for i in range(n))


def main(argv):
    if len(argv) < 4:
        sys.stderr.write(__doc__)
        return 2
    key = base64.b64decode(argv[2])
    if argv[1] == "scramble" and len(argv) == 5:
        print(scramble(key, int(argv[3]) & 0xFF, bytes.fromhex(argv[4])))
        return 0
    if argv[1] == "unscramble":
        plain = unscramble(key, argv[3])
        if plain is None:
            return 1
        print(plain.hex())
        return 0
    if argv[1] == "threedigit":
        print(three_digit(key, bytes.fromhex(argv[3])))
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
