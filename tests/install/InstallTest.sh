#!/usr/bin/env bash
# The checks of the installed program, one CTest test each: "install" puts the
# build into a temporary DESTDIR under a prefix of its own (the others read
# that tree), "package" builds the Debian package. Usage: InstallTest.sh CHECK
# with the build's facts in the environment (see CMakeLists.txt here).
set -euo pipefail

: "${BUILD:?}" "${SOURCE:?}" "${WORK:?}" "${APP_ID:?}" "${VERSION:?}" "${PREFIX:?}" "${EDITOR:?}"
ROOT=$WORK/root
INSTALLED=$ROOT$PREFIX
SHARE=$INSTALLED/share

fail() { echo "FAIL: $*" >&2; exit 1; }

need() {
  for Tool in "$@"; do
    command -v "$Tool" >/dev/null || { echo "SKIP: $Tool is missing (bash scripts/test.sh installs it)"; exit 77; }
  done
}

# The lines of $2 that are not in $1 (both sorted).
missing_lines() { comm -23 <(printf '%s\n' "$1" | sort) <(printf '%s\n' "$2" | sort); }

# The templates of a folder, in the chooser's order: by name, regardless of
# case (compared in lower case, as Qt folds it).
templates_in() {
  (cd "$1" && ls -1 -- *.tpl) | awk '{ print tolower($0) "\t" $0 }' | LC_ALL=C sort | cut -f2-
}
source_templates() { templates_in "$SOURCE/templates"; }

# Every file that an install must put in place, below the prefix; a build
# without Qt has markwright-rtf only.
expected_files() {
  echo bin/markwright-rtf
  echo share/man/man1/markwright-rtf.1.gz
  echo share/doc/markwright/copyright
  echo share/doc/markwright/changelog.gz
  source_templates | sed 's|^|share/markwright/templates/|'
  [ "$EDITOR" = ON ] || return 0
  cat <<LIST
bin/markwright
share/applications/$APP_ID.desktop
share/metainfo/$APP_ID.metainfo.xml
share/mime/packages/$APP_ID.xml
share/icons/hicolor/scalable/apps/$APP_ID.svg
share/man/man1/markwright.1.gz
LIST
  for Size in $ICON_SIZES; do echo "share/icons/hicolor/${Size}x${Size}/apps/$APP_ID.png"; done
}

# The packages that the Debian package must depend on.
expected_dependencies() {
  echo libc6 libstdc++6
  [ "$EDITOR" = ON ] || return 0
  echo libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 qt6-qpa-plugins libhunspell-1.7-0 hunspell-en-us libtidy5deb1
}

desktop_key() { sed -n "s/^$1=//p" "$SHARE/applications/$APP_ID.desktop"; }

mime_xpath() {
  xmllint --xpath "$1" "$SHARE/mime/packages/$APP_ID.xml"
}

check_install() {
  rm -rf "$ROOT"
  DESTDIR=$ROOT cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null
}

check_files() {
  need file
  local Actual
  Actual=$(cd "$INSTALLED" && find . -type f | sed 's|^\./||')
  local Missing
  Missing=$(missing_lines "$(expected_files)" "$Actual")
  [ -z "$Missing" ] || fail "not installed: $Missing"
  for Program in $(cd "$INSTALLED/bin" && ls); do
    [ -x "$INSTALLED/bin/$Program" ] || fail "bin/$Program is not executable"
  done
  # Offering itself for text/html is all it may do: the default program is
  # the user's choice, made in mimeapps.list, which is never shipped.
  ! find "$ROOT" -name '*mimeapps.list' | grep -q . || fail "a mimeapps.list is installed"
  [ "$EDITOR" = ON ] || return 0
  for Size in $ICON_SIZES; do
    file "$SHARE/icons/hicolor/${Size}x${Size}/apps/$APP_ID.png" | grep -q "PNG image data, $Size x $Size," ||
      fail "the ${Size}x$Size icon is not a $Size x $Size PNG"
  done
  xmllint --noout "$SHARE/icons/hicolor/scalable/apps/$APP_ID.svg"
}

check_desktop() {
  need desktop-file-validate
  local Report
  Report=$(desktop-file-validate "$SHARE/applications/$APP_ID.desktop" 2>&1) || fail "$Report"
  # Hints are advice; warnings and errors are not.
  ! grep -v ': hint: ' <<<"$Report" | grep . || fail "desktop-file-validate: $Report"
  [ "$(desktop_key Icon)" = "$APP_ID" ] || fail "Icon is not $APP_ID"
  [ "$(desktop_key Exec)" = "markwright %f" ] || fail "Exec does not take a file"
  local Types Own
  Types=$(desktop_key MimeType | tr ';' '\n')
  Own=$(mime_xpath 'string(//*[local-name()="mime-type"]/@type)')
  for Type in text/html text/css "$Own"; do
    grep -qx "$Type" <<<"$Types" || fail "MimeType lacks $Type"
  done
}

check_metainfo() {
  need appstreamcli
  local File=$SHARE/metainfo/$APP_ID.metainfo.xml
  appstreamcli validate --no-net "$File"
  [ "$(xmllint --xpath 'string(/component/id)' "$File")" = "$APP_ID" ] || fail "the component id is not $APP_ID"
  [ "$(xmllint --xpath 'string(//launchable[@type="desktop-id"])' "$File")" = "$APP_ID.desktop" ] ||
    fail "the launchable is not the installed desktop entry"
  [ "$(xmllint --xpath 'string(//releases/release[1]/@version)' "$File")" = "$VERSION" ] ||
    fail "the newest release is not version $VERSION"
}

check_mime() {
  need xmllint update-mime-database
  [ "$(mime_xpath 'string(//*[local-name()="glob"]/@pattern)')" = "*.ff1" ] || fail "formula files are not *.ff1"
  [ "$(mime_xpath 'string(//*[local-name()="sub-class-of"]/@type)')" = "text/plain" ] ||
    fail "formula files are not plain text to the desktop"
  # The desktop's own tool must accept the definition and map *.ff1 to it.
  local Database=$WORK/mime
  rm -rf "$Database" && mkdir -p "$Database/packages"
  cp "$SHARE/mime/packages/$APP_ID.xml" "$Database/packages/"
  update-mime-database "$Database"
  local Own
  Own=$(mime_xpath 'string(//*[local-name()="mime-type"]/@type)')
  grep -q "^[0-9]*:$Own:\*\.ff1$" "$Database/globs2" || fail "update-mime-database did not map *.ff1 to $Own"
}

check_manuals() {
  need groff
  for Page in markwright markwright-rtf; do
    local Warnings
    Warnings=$(gzip -dc "$SHARE/man/man1/$Page.1.gz" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1)
    [ -z "$Warnings" ] || fail "$Page.1: $Warnings"
  done
  for Program in $(cd "$INSTALLED/bin" && ls); do
    same_options "$Program"
  done
  [ "$EDITOR" = ON ] || return 0
  local Missing
  Missing=$(missing_lines "$(readme_settings)" "$(manual_settings)")
  [ -z "$Missing" ] || fail "markwright.1 does not describe the setting $Missing"
  Missing=$(missing_lines "$(manual_settings)" "$(readme_settings)")
  [ -z "$Missing" ] || fail "markwright.1 describes the setting $Missing, which the README does not know"
}

# The settings that the README's "Settings" example holds, as "[Group] Key".
readme_settings() {
  sed -n '/^## Settings/,/^## /p' "$SOURCE/README.md" | awk '
    /^    \[.*\]/ { Group = $1 }
    /^    [A-Za-z]+=/ { split($1, Pair, "="); print Group " " Pair[1] }' | sort -u
}

# The settings that markwright.1 describes: the heads of its SETTINGS part.
manual_settings() {
  gzip -dc "$SHARE/man/man1/markwright.1.gz" | sed -n '/^\.SH SETTINGS/,/^\.SH /p' |
    grep -A1 '^\.TP' | sed -n 's/^\.B \(\[.*\] [A-Za-z]*\)$/\1/p' | sort -u
}

# The options a program's --help lists: the lines of its "Options:" part that
# start with one.
help_options() {
  sed -n '/^Options:/,$p' | grep -oE '^ +-[^ ,]*(, -[^ ]*)?' | tr ',' '\n' | tr -d ' ' | sort -u
}

# The options that the manual page describes: the heads of its .TP paragraphs.
manual_options() {
  grep -A1 '^\.TP' | grep '^\.[BIR]' | sed 's/\\-/-/g; s/"[^"]*"//g' | tr ' ,' '\n\n' | grep '^-' | sort -u
}

# The manual page describes every option that --help lists, and no long
# option that --help does not know. A program whose --help shows no help
# (the editor wants a display) is left to the page.
same_options() {
  local Help
  Help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 10 "$INSTALLED/bin/$1" --help 2>/dev/null) || return 0
  local Listed Described
  Listed=$(help_options <<<"$Help")
  Described=$(gzip -dc "$SHARE/man/man1/$1.1.gz" | manual_options)
  [ -n "$Listed" ] || fail "$1 --help lists no options"
  local Missing
  Missing=$(missing_lines "$Listed" "$Described")
  [ -z "$Missing" ] || fail "$1.1 does not describe $Missing"
  Missing=$(missing_lines "$(grep '^--' <<<"$Described")" "$Listed")
  [ -z "$Missing" ] || fail "$1.1 describes $Missing, which $1 --help does not list"
}

check_rtf() {
  local Out=$WORK/page.rtf
  (cd "$WORK" && "$INSTALLED/bin/markwright-rtf" "$SOURCE/tests/golden/page.htm" >"$Out")
  cmp "$Out" "$SOURCE/tests/golden/page.htm.rtf" || fail "the installed markwright-rtf colours page.htm differently"
}

check_new() {
  : "${PROBE:?}"
  # The chooser must list the installed folder, not the source's: one
  # template that only the installed tree has tells them apart.
  local Tree=$WORK/new
  rm -rf "$Tree" && mkdir -p "$Tree" && cp -a "$ROOT/." "$Tree/"
  local Templates=$Tree$PREFIX/share/markwright/templates
  echo '<p>installed</p>' >"$Templates/installed_only.tpl"
  # The desktop's hicolor theme brings the index that says where its sizes
  # are; the tree lends it, so that only the installed icon can be found.
  local Index=/usr/share/icons/hicolor/index.theme
  [ -f "$Index" ] || { echo "SKIP: $Index is missing (Debian: hicolor-icon-theme)"; exit 77; }
  cp "$Index" "$Tree$PREFIX/share/icons/hicolor/"
  local Home=$WORK/new-home
  rm -rf "$Home" && mkdir -p "$Home/config" "$Home/system"
  local Output
  Output=$(cd "$WORK" && env -i PATH="$PATH" HOME="$Home" QT_QPA_PLATFORM=offscreen \
    XDG_CONFIG_HOME="$Home/config" XDG_CONFIG_DIRS="$Home/system" XDG_RUNTIME_DIR="$Home" \
    XDG_DATA_DIRS="$Tree$PREFIX/share" LD_PRELOAD="$PROBE" \
    "$Tree$PREFIX/bin/markwright" 2>"$WORK/new.log") || { cat "$WORK/new.log" >&2; fail "markwright did not close cleanly"; }
  echo "$Output"
  local Expected
  Expected=$(templates_in "$Templates" | sed 's/^/template: /')
  [ "$(grep '^template: ' <<<"$Output")" = "$Expected" ] || fail "New lists other templates than the installed ones"
  grep -qx "icon: $APP_ID" <<<"$Output" || fail "the window does not use the installed $APP_ID icon"
}

check_package() {
  need cpack dpkg-deb dpkg-shlibdeps
  local Out=$WORK/package
  rm -rf "$Out"
  cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$Out" >"$WORK/cpack.log" 2>&1 || { cat "$WORK/cpack.log" >&2; fail "cpack"; }
  local Deb
  Deb=$(ls "$Out"/*.deb)
  local Contents
  Contents=$(dpkg-deb -c "$Deb" | sed -E 's|^(\S+\s+){5}\./||')
  local Missing
  Missing=$(missing_lines "$(expected_files | sed 's|^|usr/|')" "$Contents")
  [ -z "$Missing" ] || fail "the package lacks: $Missing"
  ! grep -q mimeapps.list <<<"$Contents" || fail "the package ships a mimeapps.list"
  local Depends
  Depends=$(dpkg-deb -f "$Deb" Depends)
  echo "Depends: $Depends"
  for Package in $(expected_dependencies); do
    grep -q "\b$Package\b" <<<"$Depends" || fail "the package does not depend on $Package"
  done
  [ "$(dpkg-deb -f "$Deb" Version)" = "$VERSION" ] || fail "the package is not version $VERSION"
  dpkg-deb --fsys-tarfile "$Deb" | tar -xO ./usr/share/doc/markwright/changelog.gz | gzip -dc |
    head -1 | grep -q "^markwright ($VERSION) " || fail "the changelog does not begin with version $VERSION"
}

mkdir -p "$WORK"
"check_$1"
