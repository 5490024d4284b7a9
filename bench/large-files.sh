#!/bin/bash
# Opening large pages in the editor under a real X server: for pages of 20,
# 40 and 80 MB, the time from launch until the window shows, the time until
# the program's processor time stops growing (the page is whole and
# coloured), and the peak resident memory; beside them the edit control
# alone and a bare QPlainTextEdit holding the same runs (bench/LoadBench),
# and Kate on the same page when it is installed: its window, the time a
# jump to the end takes to colour the page, and its peak memory.
#
#   bash bench/large-files.sh            (BUILD=build DISPLAY_NUMBER=97 SIZES="20 40 80")
#
# ENCODING=utf-16 or utf-8 converts each page first (UTF-16 LE with its byte
# order mark, twice the bytes; UTF-8 with its charset declared), to time the
# pages that are read as Unicode; the edit control and the bare document
# columns are then left out, as they read the page as code page 1252.
#
# BEFORE=other-build-folder times that build's editor on the same pages too,
# in the same run (its window / idle times and peak are shown first in the
# last column).
#
# Needs Xvfb and xdotool. The pages are the generated corpus, the same on
# every run.
set -euo pipefail
BUILD=${BUILD:-build}
ENCODING=${ENCODING:-cp1252}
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

# Runs a program on a page under the server and waits for its window: sets
# pid, start and shown.
launch() {
    start=$(now)
    XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" DISPLAY=":$DISPLAY_NUMBER" "$@" >/dev/null 2>&1 &
    pid=$!
    DISPLAY=":$DISPLAY_NUMBER" xdotool search --sync --onlyvisible --pid "$pid" >/dev/null
    shown=$(now)
}

# Waits until the program has used no processor time over half a second;
# prints when it last did.
wait_idle() {
    local last current idle_at
    last=$(ticks "$pid")
    idle_at=$(now)
    while sleep 0.5; do
        current=$(ticks "$pid")
        [ "$current" = "$last" ] && break
        last=$current
        idle_at=$(now)
    done
    echo "$idle_at"
}

stop() {
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

seconds() { printf '%.1f' "$(echo "$1 - $2" | bc)"; }

printf '%-6s %10s %10s %10s   %-40s %s\n' page window idle peak "edit control / bare QPlainTextEdit" \
    "Kate: window, end of file coloured (Ctrl+End), peak"
for mb in $SIZES; do
    page="$work/page$mb.htm"
    "$BUILD/bench/markwright-corpus" html $((mb * 1048576)) crlf >"$work/made.htm"
    case $ENCODING in
    cp1252) mv "$work/made.htm" "$page" ;;
    utf-16) { printf '\xff\xfe'; iconv -f CP1252 -t UTF-16LE "$work/made.htm"; } >"$page" ;;
    utf-8) { printf '<meta charset="utf-8">\r\n'; iconv -f CP1252 -t UTF-8 "$work/made.htm"; } >"$page" ;;
    *) echo "ENCODING must be cp1252, utf-8 or utf-16" >&2; exit 2 ;;
    esac
    rm -f "$work/made.htm"
    # The program's settings are left empty: no companion tool is started.
    launch "$BUILD/markwright" "$page"
    idle_at=$(wait_idle)
    peak=$(peak_mb "$pid")
    window=$(seconds "$shown" "$start")
    idle=$(seconds "$idle_at" "$start")
    stop

    before_result=""
    if [ -n "${BEFORE:-}" ]; then
        launch "$BEFORE/markwright" "$page"
        before_idle=$(wait_idle)
        before_result="before: $(seconds "$shown" "$start") s / $(seconds "$before_idle" "$start") s, $(peak_mb "$pid") MB; "
        stop
    fi

    kate_result="(Kate is not installed)"
    if command -v kate >/dev/null; then
        launch kate -n "$page"
        kate_window=$(seconds "$shown" "$start")
        wait_idle >/dev/null
        # Kate colours on demand: the jump to the end colours the whole page.
        DISPLAY=":$DISPLAY_NUMBER" xdotool mousemove 300 300 click 1 key ctrl+End
        jumped=$(now)
        kate_end=$(seconds "$(wait_idle)" "$jumped")
        kate_result="$kate_window s, +$kate_end s, $(peak_mb "$pid") MB"
        stop
    fi

    beside="-"
    if [ "$ENCODING" = cp1252 ]; then
        "$BUILD/bench/LoadBench" runs "$page" "$work/runs"
        control=$("$BUILD/bench/LoadBench" control "$page" | sed 's/.*peak \([0-9]*\) MB.*/\1/')
        bare=$("$BUILD/bench/LoadBench" bare "$work/runs" | sed 's/.*peak \([0-9]*\) MB.*/\1/')
        rm -f "$work/runs"
        beside=$(printf '%d MB / %d MB = %.2f' "$control" "$bare" "$(echo "$control / $bare" | bc -l)")
    fi
    printf '%-6s %8s s %8s s %7d MB   %-40s %s\n' "$mb MB" "$window" "$idle" "$peak" "$beside" \
        "$before_result$kate_result"
done
