#!/usr/bin/env python3
"""Usage: bench/page-colouring.py [--check] [RTF]

Times markwright-rtf (RTF, by default build/markwright-rtf) colouring the same
real pages as html and as page, side by side in one run:

  --as html   the colouring of markup alone
  --as page   the page colouring: quoted values, style sheets, scripts

The pages are those bench/encoding-paths.py measures with: the HTML
documentation under /usr/share/doc that is valid UTF-8 with lines the
tokenizers take, in path order, repeated up to 20 MB (MARKWRIGHT_CORPUS_MB
sets another size); read as code page 1252 (the bytes as they are) and with
their encoding detected (UTF-8), as a user runs it. Prints how many of the
pages hold a style sheet or a script.

Runs are interleaved, each format once a round, so that a load on the machine
falls on both alike; a format's time is its best run's wall time and its
memory its largest peak resident set. The page colouring aims at 1.25 times
the time of html at most; --check makes a missed aim the exit status (1).
"""
import os
import re
import runpy
import subprocess
import sys
import tempfile
import types

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROUNDS = 7
TIME_AIM = 1.25


def encoding_paths():
    # The corpus and timing helpers live in encoding-paths.py, whose name is no
    # module name: its definitions are read from the file.
    return types.SimpleNamespace(**runpy.run_path(os.path.join(ROOT, "bench", "encoding-paths.py")))


def main():
    args = sys.argv[1:]
    check = "--check" in args
    args = [a for a in args if a != "--check"]
    if len(args) > 1 or any(a.startswith("-") for a in args):
        sys.exit(__doc__)
    rtf = args[0] if args else os.path.join(ROOT, "build", "markwright-rtf")
    limit = int(os.environ.get("MARKWRIGHT_CORPUS_MB", "20")) * 1000000
    paths = encoding_paths()

    corpus = paths.documentation_pages(limit)
    pages = corpus.split(b"</html>")
    styled = sum(1 for p in pages if re.search(rb"<style", p, re.I))
    scripted = sum(1 for p in pages if re.search(rb"<script", p, re.I))
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "pages.html")
        with open(path, "wb") as f:
            f.write(corpus)
        print("corpus: %d bytes of documentation pages; of some %d pages %d hold a <style>, %d a <script>"
              % (len(corpus), len(pages), styled, scripted))
        formats = [(name + encoding, [rtf, "--as", name] + option + [path])
                   for encoding, option in [(", cp1252", ["--encoding", "cp1252"]), (", detected", [])]
                   for name in ["html", "page"]]
        sizes = {}
        for name, command in formats:
            sizes[name] = len(subprocess.run(command, capture_output=True, check=True).stdout)
        best = {name: (float("inf"), 0) for name, _ in formats}
        for _ in range(ROUNDS):
            for name, command in formats:
                took, peak = paths.run(command)
                best[name] = (min(best[name][0], took), max(best[name][1], peak))

    print("best of %d runs, load average before the last: %s" % (ROUNDS, open("/proc/loadavg").read().split()[0]))
    print("   %-28s %9s %12s %14s" % ("format", "seconds", "peak MB", "RTF bytes"))
    for name, _ in formats:
        print("   %-28s %9.3f %12.1f %14d" % ("--as " + name, best[name][0], best[name][1] / 1024, sizes[name]))
    met = True
    for encoding in [", cp1252", ", detected"]:
        page, html = best["page" + encoding], best["html" + encoding]
        ratio = page[0] / html[0]
        met = met and ratio <= TIME_AIM
        print("--as page / --as html%s: time %.2f, memory %.2f  (aim: time at most %.2f) %s"
              % (encoding, ratio, page[1] / html[1], TIME_AIM, "met" if ratio <= TIME_AIM else "MISSED"))
    sys.exit(1 if check and not met else 0)


if __name__ == "__main__":
    main()
