#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds tovik, then runs the program or every test.
#   ./tovik.sh run    start the program
#   ./tovik.sh test   run every test
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake g++ make qt6-base-dev libgtest-dev libgmock-dev clang-14 libclang-rt-14-dev gputils fonts-dejavu-core srecord)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"

case "${1:-run}" in
  run)  exec ./build/main/tovik ;;
  test)
    (cd build && ctest --output-on-failure -j "$jobs" --timeout 300)
    # The parsers of outside input, fuzzed briefly with clang's libFuzzer.
    CXX=clang++-14 cmake -S . -B build-fuzz -DTOVIK_FUZZ=ON >/dev/null
    cmake --build build-fuzz -j "$jobs"
    corpus=$(mktemp -d)
    hexcorpus=$(mktemp -d)
    trap 'rm -rf "$corpus" "$hexcorpus"' EXIT
    cp fuzz/corpus/ini/* "$corpus"/
    ./build-fuzz/fuzz/ini_fuzz -max_total_time=20 -artifact_prefix=build-fuzz/ "$corpus"
    cp fuzz/corpus/hex/* "$hexcorpus"/
    ./build-fuzz/fuzz/hex_fuzz -max_total_time=20 -artifact_prefix=build-fuzz/ "$hexcorpus"
    ;;
  *)    echo "usage: $0 run|test" >&2; exit 2 ;;
esac
