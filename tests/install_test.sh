#!/usr/bin/env bash
# Installs the build into a scratch prefix, tosses the sample installation with the
# installed melditor and checks it with the installed mldview and mldfix, and renders the manual
# pages (compressed, as Debian keeps them), failing on any warning. The copyright and the
# compressed changelog lie in the package's documentation directory.
set -euo pipefail
build=$1
source_dir=$(cd "$(dirname "$0")/.." && pwd)
prefix=$(mktemp -d)
tree=$(mktemp -d)
trap 'rm -rf "$prefix" "$tree"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null
test -x "$prefix/bin/melditor" && test -x "$prefix/bin/mldview" && test -x "$prefix/bin/mldfix"
test -f "$prefix/share/doc/melditor/copyright"
gzip -t "$prefix/share/doc/melditor/changelog.gz"
settings=$("$build/mldsample" "$source_dir/tests/fixtures/sample.txt" "$tree")
export QUORVANE MLDDRIVES
eval "$settings"
mkdir -p "$tree/TEMP" "$tree/DUPES"
export TEMP="$tree/TEMP/" MLDDUPE='C:\DUPES\'
(cd "$tree" && "$prefix/bin/melditor" -T > /dev/null)
(cd "$tree" && "$prefix/bin/mldview" check > /dev/null)
(cd "$tree" && "$prefix/bin/mldfix" reindex -n > /dev/null)
for page in melditor mldview mldfix; do
  file="$prefix/share/man/man1/$page.1.gz"
  gzip -t "$file"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>&1 > /dev/null)
  if [ -n "$warnings" ]; then
    echo "$page.1: $warnings" >&2
    exit 1
  fi
done
echo "installed and rendered"
