#!/usr/bin/env bash
# What `cmake --install` leaves under a prefix: the program and nothing else, a program that
# starts, and one that takes the BLAS and LAPACK it runs on from the serial OpenBLAS's folder,
# by its own run path, whatever the system's alternatives name.
set -euo pipefail
build=$1
serial_blas_dir=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

# `cmake --install` writes its list of installed files into the build, as install_manifest.txt,
# and fails where it cannot: a root-owned one left there by `sudo cmake --install` is such a
# place. The test runs the build's own install script, the one `cmake --install` runs, from a
# copy whose list goes into the scratch folder, so it writes nothing into the build.
manifest_write="file(WRITE \"$build/\${CMAKE_INSTALL_MANIFEST}\""
script=$(<"$build/cmake_install.cmake")
if [ "$(grep -cF "$manifest_write" <<<"$script")" != 1 ]; then
  echo "$build/cmake_install.cmake does not write its manifest by one '$manifest_write'"
  exit 1
fi
printf '%s\n' "${script/"$manifest_write"/"file(WRITE \"$scratch/\${CMAKE_INSTALL_MANIFEST}\""}" \
  >"$scratch/cmake_install.cmake"
cmake -DCMAKE_INSTALL_PREFIX="$prefix" -P "$scratch/cmake_install.cmake" >/dev/null

installed=$(cd "$prefix" && find . ! -type d | sort)
if [ "$installed" != "./bin/corvalith-cli" ]; then
  echo "installed, instead of ./bin/corvalith-cli alone:"
  echo "$installed"
  exit 1
fi
if [ "$(cat "$scratch/install_manifest.txt")" != "$prefix/bin/corvalith-cli" ]; then
  echo "the install's manifest lists, instead of $prefix/bin/corvalith-cli alone:"
  cat "$scratch/install_manifest.txt"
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
