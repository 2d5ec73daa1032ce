#!/usr/bin/python3
# Independent Blowfish ECB for the engine-log tests, through python3-cryptography.
#   blowfish_tool.py log FILE KEY   "header <hex>" for the first two bytes, then "<base64 length> <plain hex>"
#                                   per record (plain text up to the first zero byte); "tail <hex>" for bytes
#                                   after the last newline
#   blowfish_tool.py enc KEY HEX    base64 of the zero-padded enciphered bytes
# The key is the text's bytes and a terminating zero byte.
import base64
import sys
import warnings

warnings.simplefilter("ignore")
try:
    from cryptography.hazmat.decrepit.ciphers.algorithms import Blowfish
except ImportError:
    from cryptography.hazmat.primitives.ciphers.algorithms import Blowfish
from cryptography.hazmat.primitives.ciphers import Cipher, modes


def cipher(key):
    return Cipher(Blowfish(key.encode() + b"\0"), modes.ECB())


def main():
    if sys.argv[1] == "log":
        data = open(sys.argv[2], "rb").read()
        print("header", data[:2].hex())
        lines = data[2:].split(b"\n")
        for line in lines[:-1]:
            raw = base64.b64decode(line, validate=True)
            d = cipher(sys.argv[3]).decryptor()
            plain = d.update(raw) + d.finalize()
            print(len(line), plain.split(b"\0")[0].hex())
        if lines[-1]:
            print("tail", lines[-1].hex())
    elif sys.argv[1] == "enc":
        text = bytes.fromhex(sys.argv[3])
        padded = text + b"\0" * (8 - len(text) % 8)
        e = cipher(sys.argv[2]).encryptor()
        print(base64.b64encode(e.update(padded) + e.finalize()).decode())


main()
