#!/usr/bin/env bash
# The desktop files and the Debian package: the desktop entry and the AppStream metadata pass
# their validators, the entry asks for startup notification and names the types the open
# dialog offers, the list-file MIME type registers, and a .deb made with cpack from the test
# build holds everything, declares its runtime dependencies, passes lintian without an error or
# a missing hardening flag and installs into a scratch root.
# Needs no display. Arguments: the built program (its folder is the build folder), a helper.
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in desktop-file-validate appstreamcli update-mime-database cpack dpkg-deb dpkg lintian; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps.sh installs it)"
done

build=$(cd "$(dirname "$1")" && pwd)
packaging=$(cd "$(dirname "$0")/../../packaging" && pwd)
scratch=$(mktemp -d /tmp/sequora-packaging.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

desktop-file-validate "$packaging/sequora.desktop"
appstreamcli validate --no-net "$packaging/io.github.sequora.Sequora.metainfo.xml"
grep -qx 'StartupNotify=true' "$packaging/sequora.desktop" || fail "the desktop entry asks for no startup notification"
# The types of the open dialog's filter (AVI, MOV, JPEG), the usual video containers, list files.
types=$(grep '^MimeType=' "$packaging/sequora.desktop")
for type in video/x-msvideo video/quicktime image/jpeg video/mp4 video/x-matroska video/webm video/mpeg \
            video/ogg application/x-sequora-list; do
  grep -q "[=;]$type;" <<<"$types" || fail "the desktop entry does not name $type: $types"
done

# The MIME type database built from our type alone maps "*.le" to it.
mkdir -p "$scratch/mime/packages"
cp "$packaging/sequora-list.xml" "$scratch/mime/packages/"
update-mime-database "$scratch/mime" 2>/dev/null
grep -qx 'application/x-sequora-list:\*\.le' <(cut -d: -f2- "$scratch/mime/globs2") ||
  fail "*.le is not registered as application/x-sequora-list"

# The package, made from the build folder into the scratch folder.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/deb" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack could not make the package"; }
deb=$(ls "$scratch"/deb/sequora_*.deb)

contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}' | sed 's|^\./|/|')
expected=(
  /usr/bin/sequora
  /usr/share/applications/sequora.desktop
  /usr/share/icons/hicolor/scalable/apps/sequora.svg
  /usr/share/mime/packages/sequora-list.xml
  /usr/share/metainfo/io.github.sequora.Sequora.metainfo.xml
  /usr/share/man/man1/sequora.1.gz
  /usr/share/doc/sequora/copyright
  /usr/share/doc/sequora/changelog.gz
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/sequora.png")
done
for path in "${expected[@]}"; do
  grep -qx "$path" <<<"$contents" || fail "the package lacks $path"
done

[ "$(dpkg-deb --field "$deb" Package)" = sequora ] || fail "the package is not named sequora"
depends=$(dpkg-deb --field "$deb" Depends)
for library in libqt6widgets6 libmpv2 libasound2 libxcb1 fonts-dejavu-extra; do
  grep -qw "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
grep -q 'pulseaudio | pipewire-alsa' <<<"$(dpkg-deb --field "$deb" Recommends)" ||
  fail "the package does not recommend a sound server"

# Debian's own checks: errors fail, warnings are shown, and so is a hardening flag that the
# distribution builds with and the program lacks, which fails too.
lintian --fail-on error --display-info --tag-display-limit 0 "$deb" | tee "$scratch/lintian.log" ||
  fail "lintian reports errors in $(basename "$deb")"
grep 'hardening-no-' "$scratch/lintian.log" && fail "the program lacks hardening flags"

# An install by dpkg into an empty scratch system (its dependencies are the host's concern).
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --log=/dev/null --force-depends --force-not-root --force-bad-path -i "$deb" >"$scratch/dpkg.log" 2>&1 ||
  { cat "$scratch/dpkg.log"; fail "dpkg could not install the package"; }
dpkg --admindir="$root/var/lib/dpkg" -s sequora | grep -q '^Status: install ok installed' ||
  fail "the package is not recorded as installed"
for path in "${expected[@]}"; do
  [ -s "$root$path" ] || fail "the install left out $path"
done
[ -x "$root/usr/bin/sequora" ] || fail "the installed program cannot run"
desktop-file-validate "$root/usr/share/applications/sequora.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.sequora.Sequora.metainfo.xml"
grep -q '^MimeType=.*application/x-sequora-list;' "$root/usr/share/applications/sequora.desktop" ||
  fail "the installed desktop entry does not open list files"
echo "packaging: OK ($(basename "$deb"))"
