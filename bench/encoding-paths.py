#!/usr/bin/env python3
"""Usage: bench/encoding-paths.py [--check] [--before OTHER-RTF] [RTF]

Times markwright-rtf (RTF, by default build/markwright-rtf) reading the same
real pages in each of its paths, side by side in one run:

  --encoding cp1252   the bytes as they are: the path the others aim at
  --encoding utf-8    the same file read as UTF-8
  (auto)              the same file, its encoding detected (UTF-8)
  --encoding utf-16   the same text as UTF-16 LE with its byte order mark

The pages are the HTML documentation under /usr/share/doc that is valid UTF-8
with lines the tokenizers take (shorter than 4096 bytes), in path order,
repeated up to 20 MB (MARKWRIGHT_CORPUS_MB sets another size): real pages,
mostly ASCII with a character beyond it here and there.

Runs are interleaved, each path once a round, so that a load on the machine
falls on all of them alike; a path's time is its best run's wall time and its
memory its largest peak resident set (as /usr/bin/time reports it). Prints
both for each path, and each Unicode path's ratios to code page 1252: the
UTF-8 path aims at 1.2 times the time and 1.5 times the memory at most.
--check makes a missed aim the exit status (1). --before times another build
of markwright-rtf on the same files in the same run, to show a change.
"""
import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROUNDS = 7
TIME_AIM, MEMORY_AIM = 1.2, 1.5


def documentation_pages(limit):
    """The corpus's bytes: the documentation's pages, repeated up to limit."""
    pages = []
    for folder, _, names in os.walk("/usr/share/doc"):
        for name in names:
            if name.endswith((".html", ".htm")):
                pages.append(os.path.join(folder, name))
    chosen = []
    for path in sorted(pages):
        if os.path.islink(path):
            continue
        with open(path, "rb") as f:
            data = f.read()
        try:
            data.decode("utf-8")
        except UnicodeDecodeError:
            continue
        if b"\0" in data or max(len(line) for line in data.split(b"\n")) >= 4000:
            continue
        chosen.append(data)
    if not chosen:
        sys.exit("No HTML pages under /usr/share/doc to measure with")
    corpus = bytearray()
    while len(corpus) < limit:
        for data in chosen:
            corpus += data
            if len(corpus) >= limit:
                break
    return bytes(corpus)


def run(command):
    """Wall time in seconds and peak resident memory in KB of one run."""
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    took = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit("%s failed: %s" % (" ".join(command), done.stderr.decode(errors="replace")))
    return took, int(done.stderr.split()[-1])


def main():
    args = sys.argv[1:]
    check = "--check" in args
    args = [a for a in args if a != "--check"]
    before = None
    if "--before" in args:
        at = args.index("--before")
        if at + 1 == len(args):
            sys.exit(__doc__)
        before = args[at + 1]
        del args[at:at + 2]
    if len(args) > 1 or any(a.startswith("-") for a in args):
        sys.exit(__doc__)
    rtf = args[0] if args else os.path.join(ROOT, "build", "markwright-rtf")
    limit = int(os.environ.get("MARKWRIGHT_CORPUS_MB", "20")) * 1000000

    corpus = documentation_pages(limit)
    beyond = sum(1 for b in corpus if b >= 0x80)
    with tempfile.TemporaryDirectory() as folder:
        utf8 = os.path.join(folder, "pages.html")
        utf16 = os.path.join(folder, "pages-utf16.html")
        with open(utf8, "wb") as f:
            f.write(corpus)
        with open(utf16, "wb") as f:
            f.write(b"\xff\xfe" + corpus.decode("utf-8").encode("utf-16-le"))
        print("corpus: %d bytes of documentation pages, %d of them beyond ASCII; as UTF-16 %d bytes"
              % (len(corpus), beyond, os.path.getsize(utf16)))

        builds = [("", rtf)] + ([("before: ", before)] if before else [])
        paths = []
        for label, binary in builds:
            paths += [
                (label + "--encoding cp1252", [binary, "--encoding", "cp1252", utf8]),
                (label + "--encoding utf-8", [binary, "--encoding", "utf-8", utf8]),
                (label + "(detected: UTF-8)", [binary, utf8]),
                (label + "--encoding utf-16", [binary, "--encoding", "utf-16", utf16]),
            ]
        best = {name: (float("inf"), 0) for name, _ in paths}
        for _ in range(ROUNDS):
            for name, command in paths:
                took, peak = run(command)
                best[name] = (min(best[name][0], took), max(best[name][1], peak))

        print("best of %d runs, load average before the last: %s" % (ROUNDS, open("/proc/loadavg").read().split()[0]))
        print("   %-38s %9s %12s" % ("path", "seconds", "peak MB"))
        for name, _ in paths:
            print("   %-38s %9.3f %12.1f" % (name, best[name][0], best[name][1] / 1024))

    missed = False
    for label, _ in builds:
        cp1252 = best[label + "--encoding cp1252"]
        for name in ["--encoding utf-8", "--encoding utf-16"]:
            path = best[label + name]
            time_ratio, memory_ratio = path[0] / cp1252[0], path[1] / cp1252[1]
            aim = ""
            if name == "--encoding utf-8":
                met = time_ratio <= TIME_AIM and memory_ratio <= MEMORY_AIM
                missed = missed or (not met and not label)
                aim = "  (aim: at most %.1f and %.1f) %s" % (TIME_AIM, MEMORY_AIM, "met" if met else "MISSED")
            print("%s%s / cp1252: time %.2f, memory %.2f%s" % (label, name, time_ratio, memory_ratio, aim))
    sys.exit(1 if check and missed else 0)


if __name__ == "__main__":
    main()
