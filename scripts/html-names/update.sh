#!/bin/sh
# Writes parse/HtmlNameTables.h anew from the npm packages that package.json
# names, installed into a temporary folder: the one step that needs the
# network. Commit the result with the licence notes in parse/HtmlNames.LICENSES.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/package.json" "$work/"
(cd "$work" && npm install --silent --no-audit --no-fund --ignore-scripts)
HTML_NAMES_MODULES="$work/node_modules" node "$here/generate.mjs" "$root/parse/HtmlNameTables.h"
