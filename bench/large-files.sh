#!/bin/bash
# Opening large pages in the editor under a real X server: for pages of 20,
# 40 and 80 MB, the time from launch until the window shows, the time until
# the program's processor time stops growing (the page is whole and
# coloured), and the peak resident memory; beside them the edit control
# alone and a bare QPlainTextEdit holding the same runs (bench/LoadBench).
#
#   bash bench/large-files.sh            (BUILD=build DISPLAY_NUMBER=97 SIZES="20 40 80")
#
# Needs Xvfb and xdotool. The pages are the generated corpus, the same on
# every run.
set -euo pipefail
BUILD=${BUILD:-build}
DISPLAY_NUMBER=${DISPLAY_NUMBER:-97}
SIZES=${SIZES:-"20 40 80"}
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d)
Xvfb ":$DISPLAY_NUMBER" -screen 0 1280x1024x24 -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
sleep 1

now() { date +%s.%N; }
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
peak_mb() { awk '/VmHWM/ {printf "%d", $2 / 1024}' "/proc/$1/status"; }

printf '%-6s %10s %10s %10s   %s\n' page window idle peak "edit control / bare QPlainTextEdit (offscreen)"
for mb in $SIZES; do
    page="$work/page$mb.htm"
    "$BUILD/bench/markwright-corpus" html $((mb * 1048576)) crlf >"$page"
    # The program's settings are left empty: no companion tool is started.
    start=$(now)
    XDG_CONFIG_HOME="$work/config" DISPLAY=":$DISPLAY_NUMBER" "$BUILD/markwright" "$page" >/dev/null 2>&1 &
    pid=$!
    DISPLAY=":$DISPLAY_NUMBER" xdotool search --sync --onlyvisible --pid "$pid" >/dev/null
    shown=$(now)
    # Idle: no processor time used over half a second.
    last=$(ticks "$pid")
    idle_at=$(now)
    while sleep 0.5; do
        current=$(ticks "$pid")
        [ "$current" = "$last" ] && break
        last=$current
        idle_at=$(now)
    done
    peak=$(peak_mb "$pid")
    kill "$pid"
    wait "$pid" 2>/dev/null || true

    "$BUILD/bench/LoadBench" runs "$page" "$work/runs" 
    control=$("$BUILD/bench/LoadBench" control "$page" | sed 's/.*peak \([0-9]*\) MB.*/\1/')
    bare=$("$BUILD/bench/LoadBench" bare "$work/runs" | sed 's/.*peak \([0-9]*\) MB.*/\1/')
    rm -f "$work/runs"
    printf '%-6s %8.1f s %8.1f s %7d MB   %d MB / %d MB = %.2f\n' "$mb MB" \
        "$(echo "$shown - $start" | bc)" "$(echo "$idle_at - $start" | bc)" "$peak" \
        "$control" "$bare" "$(echo "$control / $bare" | bc -l)"
done
