#!/usr/bin/env bash
# What `cmake --install` leaves under a prefix: the program and nothing else, a program that
# starts, and one that still takes the BLAS and LAPACK it runs on from the serial OpenBLAS's
# folder, by its own run path, whatever the system's alternatives name.
set -euo pipefail
build=$1
serial_blas_dir=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
installed=$(cd "$prefix" && find . ! -type d | sort)
if [ "$installed" != "./bin/corvalith-cli" ]; then
  echo "installed, instead of ./bin/corvalith-cli alone:"
  echo "$installed"
  exit 1
fi
"$prefix/bin/corvalith-cli" --version

status=0
listed=$(/lib64/ld-linux-x86-64.so.2 --list "$prefix/bin/corvalith-cli")
for library in libblas.so.3 liblapack.so.3; do
  path=$(awk -v name="$library" '$1 == name { print $3 }' <<<"$listed")
  if [ "$(dirname "$path")" != "$serial_blas_dir" ]; then
    echo "the installed program loads $library from '$path', not from $serial_blas_dir"
    status=1
  fi
done
exit $status
