# Shared by the scripts in this folder: the Debian packages the project needs,
# and the configure + build step. Source it; do not run it.

QORV_PACKAGES="cmake ninja-build gcc g++ binutils pkg-config python3 qt6-base-dev nlohmann-json3-dev \
libgtest-dev libgmock-dev libbenchmark-dev fonts-liberation libasound2-dev libxcb1-dev libxcb-shm0-dev libxcb-damage0-dev xvfb zlib1g-dev chromium \
gettext libgettextpo-dev"

qorv_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Installs what is missing when we are root; otherwise names the apt-get line and stops.
qorv_ensure_packages() {
  local missing=()
  for p in $QORV_PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null \
      || { echo "apt-get install failed" >&2; return 1; }
  else
    echo "Missing Debian packages. Install them with:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    return 1
  fi
}

# qorv_build <build-dir> [extra cmake args...]; QORV_TARGETS limits what is built.
qorv_build() {
  local dir=$1; shift
  # A compiler cache, where one is installed, makes rebuilds of other checkouts cheap.
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$qorv_root" -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null || return 1
  local targets=()
  for t in ${QORV_TARGETS:-}; do targets+=(--target "$t"); done
  cmake --build "$dir" --parallel "${QORV_JOBS:-$(nproc)}" "${targets[@]}" || return 1
}
