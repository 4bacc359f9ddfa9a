#!/usr/bin/env bash
# Runs the Windows host program (linked with the stand-in engine) under Wine on a virtual X display, in
# a Wine prefix of its own that is thrown away afterwards. The driver plays user and system and checks
# the window and the engine's log; every run is bounded in time and uses no network.
#   run_under_wine.sh <Velkaro.exe> <host_driver.exe>
# Exit code 77 (skipped) when Wine or Xvfb is missing.
set -euo pipefail

host=$1
driver=$2

if [[ "${3:-}" != --inside-display ]]; then
  wine=$(command -v wine64 || true)
  [[ -z "$wine" && -x /usr/lib/wine/wine64 ]] && wine=/usr/lib/wine/wine64
  if [[ -z "$wine" ]]; then
    echo "SKIP: wine64 is not installed (scripts/setup installs it)"
    exit 77
  fi
  if ! command -v xvfb-run >/dev/null; then
    echo "SKIP: xvfb-run is not installed (scripts/setup installs it)"
    exit 77
  fi
  for f in "$host" "$driver"; do
    [[ -f "$f" ]] || { echo "FAIL: $f was not built"; exit 1; }
  done
  export VELKARO_WINE=$wine
  exec timeout -k 10 280 xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" \
    bash "$0" "$host" "$driver" --inside-display
fi

wine=$VELKARO_WINE
wineserver=$(dirname "$wine")/wineserver
[[ -x "$wineserver" ]] || wineserver=$(command -v wineserver)

work=$(mktemp -d "${TMPDIR:-/tmp}/velkaro-wine.XXXXXX")
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
# No installers for .NET or the HTML engine: the prefix is made without network and quickly.
export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
cleanup() {
  "$wineserver" -k >/dev/null 2>&1 || true
  "$wineserver" -w >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

run() {
  # stdin from /dev/null: CI runs without one, and Wine's console must not wait on it.
  timeout -k 5 "$1" "${@:2}" </dev/null
}

echo "== Wine prefix in $WINEPREFIX"
# One Wine session for all runs: its services start once, not once per program.
mkdir -p "$WINEPREFIX"
run 30 "$wineserver" -p
run 120 "$wine" wineboot --init >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log"; echo "FAIL: wineboot"; exit 1; }
# wineboot returns before the prefix's own services have settled; on a busy machine the first
# program started then can end at once without running. A program that answers shows Wine is ready.
ready=0
for _ in 1 2 3 4 5; do
  if run 60 "$wine" cmd.exe /c echo velkaro-wine-ready 2>>"$work/wineboot.log" | grep -q velkaro-wine-ready; then
    ready=1
    break
  fi
done
((ready)) || { cat "$work/wineboot.log"; echo "FAIL: Wine does not run programs in the new prefix"; exit 1; }

cp "$host" "$driver" "$work/"
cd "$work"
status=0
scenario() {
  local name=$1 dpi=$2 attempt rc out
  out="driver-$name-$dpi.out"
  for attempt in 1 2 3; do
    echo "== $name at $dpi DPI (${SECONDS}s)$( ((attempt > 1)) && echo ", attempt $attempt")"
    rc=0
    run 90 "$wine" host_driver.exe Velkaro.exe "standin-$name-$dpi.log" "$name" "$dpi" >"$out" 2>&1 || rc=$?
    cat "$out"
    ((rc == 0)) && return 0
    # The driver reports every check it makes. A run without a single report never reached the
    # driver's code: Wine's own start failed (seen under load), which is retried; anything the driver
    # itself found is not.
    if ((attempt < 3)) && ! grep -qE '^(ok|FAIL) ' "$out"; then
      echo "-- Wine ended the driver before it ran (exit $rc); starting it again"
      continue
    fi
    break
  done
  status=1
  echo "-- exit $rc; engine log:"
  cat "standin-$name-$dpi.log" 2>/dev/null || echo "(none)"
}

scenario window 96
scenario detached 96
scenario debugged 96
scenario engine-fails 96

# A display of 120 DPI (125 %): the window must be placed and sized by that scale.
run 60 "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 120 /f >/dev/null 2>&1
scenario window 120

echo "== done (${SECONDS}s)"
exit $status
