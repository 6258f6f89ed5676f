#!/usr/bin/env bash
# Installs the build tree into a fresh prefix, then builds and runs a C host
# against the installed header and library through pkg-config.
set -euo pipefail
build_dir=$1
version=$2
source_dir=$(cd "$(dirname "$0")" && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build_dir" --prefix "$prefix" > /dev/null
libdir=$(dirname "$(find "$prefix" -name 'libqorvgui.so.1' | head -n 1)")
[ -n "$libdir" ] || { echo "libqorvgui.so.1 not installed"; exit 1; }
[ -f "$prefix/include/qorvgui.h" ] || { echo "qorvgui.h not installed"; exit 1; }
[ "$(readlink "$libdir/libqorvgui.so.1")" = "libqorvgui.so.$version" ] || { echo "SONAME link wrong"; exit 1; }

export PKG_CONFIG_PATH="$libdir/pkgconfig"
[ "$(pkg-config --modversion qorvgui)" = "$version" ] || { echo "pkg-config version wrong"; exit 1; }
# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -Werror -DQORV_EXPECTED_VERSION="\"$version\"" "$source_dir/host.c" \
  -o "$prefix/host" $(pkg-config --cflags --libs qorvgui)
out=$(QT_QPA_PLATFORM=offscreen "$prefix/host")
[ "$out" = "$version" ] || { echo "host printed '$out'"; exit 1; }
