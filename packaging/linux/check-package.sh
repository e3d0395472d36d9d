#!/usr/bin/env bash
# Builds the Debian package from a finished build folder and checks it: its
# contents, its desktop entry and metainfo, lintian, that apt can resolve
# its dependencies, and that the program in it runs.
#
#   check-package.sh BUILD-FOLDER APP-ID VERSION
#
# Exits 77 (skipped) when a tool is missing, except under CI, where the
# test command installs them and a missing one is a failure.
set -euo pipefail

build=$1
app_id=$2
version=$3

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

missing=()
for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli lintian apt-get file; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "missing: ${missing[*]} (scripts/test.sh installs them)" >&2
    [ "${CI:-}" = "true" ] && exit 1
    exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT

# The package goes into a folder of this run's own, so that a package left
# by an earlier build is never the one checked.
SECONDS=0
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 \
    || { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB failed"; }
shopt -s nullglob
debs=("$scratch"/out/halvien-orb-browser_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "cpack made ${#debs[@]} packages, not one"
deb=${debs[0]}
echo "built $(basename "$deb") in ${SECONDS}s"

# The files the package must hold.
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
expected=(
    ./usr/bin/halvien-orb-browser
    ./usr/lib/udev/rules.d/70-halvien-orb.rules
    "./usr/share/applications/$app_id.desktop"
    "./usr/share/metainfo/$app_id.metainfo.xml"
    "./usr/share/icons/hicolor/scalable/apps/$app_id.svg"
    ./usr/share/man/man1/halvien-orb-browser.1.gz
    ./usr/share/doc/halvien-orb-browser/README.md
    ./usr/share/doc/halvien-orb-browser/copyright
    ./usr/share/doc/halvien-orb-browser/changelog.gz
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for file in "${expected[@]}"; do
    grep -qxF -- "$file" <<<"$contents" || fail "the package has no $file"
done
echo "contents: ${#expected[@]} files present"
# Nothing under /etc: the rule lives with the package, not as a conffile.
if grep -q '^\./etc/' <<<"$contents"; then fail "the package installs into /etc"; fi
dpkg-deb -e "$deb" "$scratch/control"
[ -x "$scratch/control/postinst" ] && grep -q 'udevadm control --reload-rules' "$scratch/control/postinst" \
    || fail "the package's postinst does not reload the udev rules"

# The dependencies come from dpkg-shlibdeps: the libraries the program links.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libhidapi-hidraw0 libqt5widgets5 libqt5sql5 libqt5sql5-sqlite libc6; do
    grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"

dpkg-deb -x "$deb" "$scratch/root"
share=$scratch/root/usr/share
# A size folder holding a picture of another size makes desktops draw the
# icon blurred or cut off.
for size in 16 22 24 32 48 64 128 256; do
    png=$share/icons/hicolor/${size}x${size}/apps/$app_id.png
    file -b "$png" | grep -q "^PNG image data, $size x $size," || fail "$png is not a $size x $size PNG: $(file -b "$png")"
done
grep -qx "Icon=$app_id" "$share/applications/$app_id.desktop" || fail "the desktop entry does not name the icon $app_id"
# A software centre offers the program for the monitor only if the
# modalias carries the ids that the udev rule gives access to.
rule=$scratch/root/usr/lib/udev/rules.d/70-halvien-orb.rules
vendor=$(sed -n 's/.*ATTRS{idVendor}=="\([0-9a-fA-F]*\)".*/\1/p' "$rule" | tr a-f A-F)
product=$(sed -n 's/.*ATTRS{idProduct}=="\([0-9a-fA-F]*\)".*/\1/p' "$rule" | tr a-f A-F)
[ -n "$vendor" ] && [ -n "$product" ] || fail "the udev rule names no USB ids"
grep -qF "<modalias>usb:v${vendor}p${product}d*</modalias>" "$share/metainfo/$app_id.metainfo.xml" \
    || fail "the metainfo's modalias is not usb:v${vendor}p${product}d*"
desktop-file-validate "$share/applications/$app_id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"
grep -q "<release version=\"$version\"" "$share/metainfo/$app_id.metainfo.xml" \
    || fail "the metainfo's release is not $version"

# Every screenshot the metainfo shows is one of docs/screenshots/.
docs="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../docs/screenshots" && pwd)"
shots=$(grep -o '<image>[^<]*</image>' "$share/metainfo/$app_id.metainfo.xml" \
    | sed -e 's#</*image>##g' -e 's#.*/##')
[ -n "$shots" ] || fail "the metainfo shows no screenshot"
for shot in $shots; do
    [ -f "$docs/$shot" ] || fail "the metainfo shows $shot, which docs/screenshots/ does not have"
done

# The program from the package, with the libraries of the system.
answer=$(env -u LD_PRELOAD "$scratch/root/usr/bin/halvien-orb-browser" --version) \
    || fail "the packaged program does not run"
[ "$answer" = "halvien-orb-browser $version" ] || fail "--version says '$answer'"
echo "--version: $answer"

# apt resolves the dependencies against the archive and what is installed.
apt-get install --simulate "$deb" >"$scratch/apt.log" 2>&1 \
    || { cat "$scratch/apt.log" >&2; fail "apt-get install --simulate"; }
grep -E '^(Inst|Conf) halvien-orb-browser' "$scratch/apt.log" || fail "apt would not install the package"

# Errors fail; so does any warning that is not explained in the package's
# lintian overrides.
SECONDS=0
lintian --fail-on error,warning --display-info "$deb" || fail "lintian"
echo "lintian: ${SECONDS}s"
echo "package checks passed"
