#!/usr/bin/env python3
"""Usage: bench/same-output.py BEFORE-RTF AFTER-RTF CORPUS-MAKER [COUNT [CHARSETS]]

Checks that two builds of markwright-rtf write the same bytes and exit with
the same status: on every source in the repository (the golden sources and
pages, the fuzz seeds, the templates) and on COUNT generated sources of each kind
(markwright-corpus with seeds 1..COUNT, sizes from a few hundred bytes to
some kilobytes, LF and CR LF), each also with a few bytes overwritten by the
bytes the filters treat specially, and one line longer than the tokenizers'
buffer. Every source is also given as UTF-8 and as UTF-16 (its bytes read as
code page 1252), so that each way of reading a source is compared, and in
each of the comma-separated CHARSETS (koi8-r,shift_jis) behind a
declaration of it; each is coloured as html, css and ff1. Prints the counts
and the first sources that differ; the exit status is 1 when any differs.
"""
import codecs
import os
import random
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
KINDS = ["html", "css", "ff1"]
# Bytes that escaping, line breaks, delimiters and the code page care about.
SPECIAL = b"\\{}\r\n\t\0<>&;#!-\"'/*()[]" + bytes(range(0x80, 0xA0)) + b"\xa0\xff\x01\x1f"


def repository_sources():
    found = []
    for folder in ["tests/golden", "tests/golden/page", "fuzz/seeds/HtmlFilter", "fuzz/seeds/CssFilter",
                   "fuzz/seeds/ExprFilter", "templates"]:
        for name in sorted(os.listdir(os.path.join(ROOT, folder))):
            path = os.path.join(ROOT, folder, name)
            if not name.endswith(".rtf") and not name.startswith(".") and os.path.isfile(path):
                with open(path, "rb") as f:
                    found.append((folder + "/" + name, f.read()))
    return found


def generated_sources(maker, count):
    rng = random.Random(9)
    for seed in range(1, count + 1):
        kind = KINDS[seed % 3]
        size = rng.choice([300, 1000, 3000, 8000])
        eol = "crlf" if seed % 2 else "lf"
        text = subprocess.run([maker, kind, str(size), eol, str(seed)], check=True, capture_output=True).stdout
        yield ("%s-%d-%s-%d" % (kind, size, eol, seed), text)
        mutated = bytearray(text)
        for _ in range(1 + len(mutated) // 200):
            mutated[rng.randrange(len(mutated))] = rng.choice(SPECIAL)
        yield ("%s-%d-%s-%d-mutated" % (kind, size, eol, seed), bytes(mutated))
        if seed % 50 == 0:
            yield ("%s-%d-%s-%d-long-line" % (kind, size, eol, seed), text.replace(b"\n", b" ", 600) + b"x" * 5000)


# Code page 1252 as the program reads it: its five undefined bytes are the C1
# controls of the same numbers.
codecs.register_error("c1", lambda error: (error.object[error.start:error.end].decode("latin-1"), error.end))


def in_every_encoding(sources, legacy):
    for name, text in sources:
        yield name, text
        unicode = text.decode("cp1252", errors="c1")
        yield name + " as utf-8", unicode.encode("utf-8")
        yield name + " as utf-16", b"\xff\xfe" + unicode.encode("utf-16-le")
        for charset in legacy:
            declared = "<meta charset=%s>\n" % charset + unicode
            yield name + " as " + charset, declared.encode(charset, errors="replace")


def run(binary, kind, path):
    done = subprocess.run([binary, "--as", kind, path], capture_output=True)
    return done.returncode, done.stdout, done.stderr


def main():
    if len(sys.argv) not in (4, 5, 6):
        sys.exit(__doc__)
    before, after, maker = sys.argv[1:4]
    count = int(sys.argv[4]) if len(sys.argv) >= 5 else 1000
    legacy = sys.argv[5].split(",") if len(sys.argv) == 6 else []
    sources = compared = 0
    differing = []
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "source")
        for name, text in in_every_encoding(repository_sources() + list(generated_sources(maker, count)), legacy):
            sources += 1
            with open(path, "wb") as f:
                f.write(text)
            for kind in KINDS:
                compared += 1
                if run(before, kind, path) != run(after, kind, path):
                    differing.append("%s as %s" % (name, kind))
    print("%d sources, %d runs compared, %d differ" % (sources, compared, len(differing)))
    for name in differing[:20]:
        print("  differs:", name)
    sys.exit(1 if differing else 0)


if __name__ == "__main__":
    main()
