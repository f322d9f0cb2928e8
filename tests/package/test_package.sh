#!/usr/bin/env bash
# Builds the Debian package from a built tree, checks it with lintian, unpacks it into a
# temporary root and starts the installed program offscreen for a user without settings:
# its first start makes the demo database, and the installed copy must find its own
# scripts and templates. --help and --version are asked with no display at all.
#   test_package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/pkg/korvest_*.deb | head -1)
[ -f "$deb" ] || fail "no package built"

# What the package declares and holds.
depends=$(dpkg-deb -f "$deb" Depends)
for d in libfbclient2 libqt6widgets6 firebird3.0-server-core; do
  grep -q "$d" <<<"$depends" || fail "Depends lacks $d: $depends"
done
dpkg-deb -x "$deb" "$work/root"
r="$work/root"
# A Debian maintainer's checks: no errors, no warnings.
if ! lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1; then
  cat "$work/lintian.log"; fail "lintian"
fi
section=$(dpkg-deb -f "$deb" Section)
[ "$section" = misc ] || fail "section: $section"

for f in usr/bin/korvest usr/bin/korvest-demo \
         usr/share/man/man1/korvest.1.gz usr/share/man/man1/korvest-demo.1.gz \
         usr/share/doc/korvest/copyright usr/share/doc/korvest/changelog.gz \
         usr/share/applications/korvest.desktop \
         usr/share/icons/hicolor/16x16/apps/korvest.png usr/share/icons/hicolor/48x48/apps/korvest.png \
         usr/share/icons/hicolor/256x256/apps/korvest.png \
         usr/share/korvest/schema/create/01_tables.sql usr/share/korvest/schema/seed/starting_books.sql \
         usr/share/korvest/reports/reg_card.html \
         usr/share/korvest/scripts/server-setup.sh usr/share/korvest/scripts/korvest-backup.timer; do
  [ -e "$r/$f" ] || fail "missing /$f"
done
grep -q '^Exec=korvest$' "$r/usr/share/applications/korvest.desktop" || fail "desktop entry"
zcat "$r/usr/share/man/man1/korvest.1.gz" | grep -qF -- '\-\-database' || fail "manual page of korvest"
grep -q '^Icon=korvest' "$r/usr/share/applications/korvest.desktop" || fail "desktop icon"

# The installed program, with nothing of the source tree in its environment.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CONFIG_DIRS="$work/etc"
export XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen KV_MESSAGES=stderr KORVEST_LOCK_DIR="$work/lock"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$KORVEST_LOCK_DIR" && chmod 700 "$XDG_RUNTIME_DIR" "$KORVEST_LOCK_DIR"
unset KV_SOURCE_ROOT KV_SCHEMA_DIR KV_REPORTS_DIR ISC_PASSWORD || true

# With no display at all (an administrator over ssh).
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
out=$("${nodisplay[@]}" "$r/usr/bin/korvest" --version) || fail "--version without a display"
grep -q "3.4.5" <<<"$out" || fail "--version says: $out"
grep -q "не открывалась" <<<"$out" || fail "--version without settings says: $out"
"${nodisplay[@]}" "$r/usr/bin/korvest" --help | grep -q -- "--database" || fail "--help without a display"
if "${nodisplay[@]}" "$r/usr/bin/korvest" --no-such-option >/dev/null 2>&1; then fail "an unknown option was accepted"; fi
[ ! -e "$XDG_DATA_HOME/korvest" ] || fail "--help or --version made the demo database"

# The first start, typed as a user would: the program itself makes the demo database.
KV_DEMO_DOCUMENTS=30 KV_SMOKE_TEST=1 "$r/usr/bin/korvest" >"$work/start.log" 2>&1 || { cat "$work/start.log"; fail "start"; }
grep -q "Корвест" "$work/start.log" || { cat "$work/start.log"; fail "no main window title"; }
[ -f "$XDG_DATA_HOME/korvest/demo.fdb" ] || fail "no demo database"
[ -f "$XDG_DATA_HOME/korvest/reports/reg_card.html" ] || fail "templates not installed for the user"
out=$("${nodisplay[@]}" "$r/usr/bin/korvest" --version) || fail "--version"
grep -q "База данных $XDG_DATA_HOME/korvest/demo.fdb: версия 3.4.5" <<<"$out" || fail "--version after the first start says: $out"

# --database for one run: a missing file fails, setup.ini keeps its own path.
if KV_SMOKE_TEST=1 "$r/usr/bin/korvest" --server "" --database "$work/none.fdb" >"$work/bad.log" 2>&1; then
  fail "a missing database was accepted"
fi
grep -q "demo.fdb" "$XDG_DATA_HOME/korvest/setup.ini" || fail "setup.ini was changed by --database"
echo "package test passed"
