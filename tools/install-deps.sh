#!/usr/bin/env bash
# Installs every Debian package that building, testing and the demo need.
# Idempotent and non-interactive: packages already present are skipped by apt.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev sqlite3
  libpugixml-dev libzip-dev zipcmp zipmerge ziptool unzip
  nlohmann-json3-dev
  qt6-base-dev libqt6opengl6-dev qt6-svg-dev fonts-dejavu-core
  xvfb xauth x11-utils imagemagick
  python3 python3-openpyxl python3-olefile python3-jsonschema
  libreoffice-calc-nogui poppler-utils
  dpkg-dev file
  # the team store: its client library, and a server the tests start themselves
  libpq-dev postgresql
  # a comparison program of the benchmarks
  libxlsxwriter-dev
  # the plume map's JPEG, written without Qt's image plugins, and its font
  # reader (header only)
  libjpeg62-turbo-dev libstb-dev
  # the workbook's zip writer compresses with libdeflate
  libdeflate-dev
  # and zlib for the one flush libdeflate lacks (a stretch deflated once)
  zlib1g-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
# dpkg's per-package lines say nothing a reader needs; apt's errors still show.
# Unpacked without an fsync per file; a crash part-way is mended by running
# this script again.
$SUDO apt-get install -y -qq --no-install-recommends -o Dpkg::Options::=--force-unsafe-io \
  "${missing[@]}" >/dev/null
