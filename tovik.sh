#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds tovik, then runs the program or every test.
#   ./tovik.sh run    start the program
#   ./tovik.sh test   run every test (run by root, the suite also runs as the
#                     user nobody)
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake g++ make qt6-base-dev libgtest-dev libgmock-dev clang-14 libclang-rt-14-dev gputils fonts-dejavu-core srecord acl)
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

# Opens folders to the user nobody for the unprivileged run, and runs it.
. tools/nobody_passage.sh

# Run by root (as CI does), the whole suite runs a second time as the user
# nobody, on the same build, with a home and a temporary folder of its own:
# no test may need root's rights or write where only the build's owner may.
# CTest keeps its logs beside the tests it runs, so that run starts from a
# folder of its own that names the build's tests.
unprivileged_tests() {
  local build
  build=$(pwd -P)/build
  id nobody >/dev/null 2>&1 || { echo "tovik.sh: there is no user nobody to run the tests as" >&2; return 1; }
  scratch=$(mktemp -d)
  # Every folder down to the build and to the scratch folder must let nobody
  # pass. One that does not (a clone under /root, say) lets nobody alone pass
  # for the run, through an ACL entry that the exit takes back; where that
  # cannot be done, the run ends here, naming the folder, rather than the
  # unprivileged run being skipped.
  open_way "$build" || return 1
  open_way "$(dirname "$scratch")" || return 1
  if ! setpriv --reuid=nobody --regid=nogroup --clear-groups test -r "$build/CTestTestfile.cmake"; then
    echo "tovik.sh: the user nobody may not read the build in $build, so the tests cannot run unprivileged" >&2
    return 1
  fi
  mkdir "$scratch/home" "$scratch/tmp" "$scratch/ctest"
  local quoted=${build//\\/\\\\}
  quoted=${quoted//\"/\\\"}
  quoted=${quoted//\$/\\\$}
  printf 'subdirs("%s")\n' "$quoted" >"$scratch/ctest/CTestTestfile.cmake"
  chown -R nobody:nogroup "$scratch"
  echo "Running the tests again as the user nobody"
  local rc=0
  as_nobody "$scratch/home" "$scratch/tmp" \
    ctest --test-dir "$scratch/ctest" --output-on-failure -j "$jobs" --timeout 300 --no-tests=error || rc=$?
  give_back_passages || rc=1
  return "$rc"
}

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"

case "${1:-run}" in
  run)  exec ./build/main/tovik ;;
  test)
    scratch=""
    corpus=""
    hexcorpus=""
    # Also on a failure or an interrupt, nobody's passages are taken back;
    # where one cannot be, the command fails.
    trap 'rc=$?; give_back_at_exit "$rc" || rc=$?; rm -rf "$scratch" "$corpus" "$hexcorpus"; exit "$rc"' EXIT
    (cd build && ctest --output-on-failure -j "$jobs" --timeout 300 --no-tests=error)
    if [ "$(id -u)" -eq 0 ]; then unprivileged_tests; fi
    # The parsers of outside input, fuzzed briefly with clang's libFuzzer.
    CXX=clang++-14 cmake -S . -B build-fuzz -DTOVIK_FUZZ=ON >/dev/null
    cmake --build build-fuzz -j "$jobs"
    corpus=$(mktemp -d)
    hexcorpus=$(mktemp -d)
    cp fuzz/corpus/ini/* "$corpus"/
    ./build-fuzz/fuzz/ini_fuzz -max_total_time=20 -artifact_prefix=build-fuzz/ "$corpus"
    cp fuzz/corpus/hex/* "$hexcorpus"/
    ./build-fuzz/fuzz/hex_fuzz -max_total_time=20 -artifact_prefix=build-fuzz/ "$hexcorpus"
    ;;
  *)    echo "usage: $0 run|test" >&2; exit 2 ;;
esac
