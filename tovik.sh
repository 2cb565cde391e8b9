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

# Runs a command as the user nobody, in a plain environment: its home and
# temporary folder are the ones given, none of root's.
as_nobody() {
  local home=$1 tmp=$2
  shift 2
  setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env -i PATH="$PATH" LANG="${LANG:-C.UTF-8}" USER=nobody LOGNAME=nobody HOME="$home" TMPDIR="$tmp" "$@"
}

# Each folder opened to nobody gets its own ACL back.
give_back_folders() {
  local a
  for a in ${granted[@]+"${granted[@]}"}; do setfacl --restore="$a"; done
  granted=()
}

# Run by root (as CI does), the whole suite runs a second time as the user
# nobody, on the same build, with a home and a temporary folder of its own:
# no test may need root's rights or write where only the build's owner may.
# CTest keeps its logs beside the tests it runs, so that run starts from a
# folder of its own that names the build's tests.
unprivileged_tests() {
  local build dir part
  build=$(pwd -P)/build
  id nobody >/dev/null 2>&1 || { echo "tovik.sh: there is no user nobody to run the tests as" >&2; return 1; }
  scratch=$(mktemp -d)
  aclsaved=$(mktemp -d)
  # Every folder down to the build and to the scratch folder must let nobody
  # pass. One that does not (a clone under /root, say) lets nobody alone pass
  # for the run, through an ACL entry that the exit takes back, its whole ACL
  # restored as it was; where that cannot be done, the run ends here, naming
  # the folder, rather than the unprivileged run being skipped.
  for dir in "$build" "$(dirname "$scratch")"; do
    local path=""
    IFS=/ read -ra parts <<<"${dir#/}"
    for part in "${parts[@]}"; do
      path+=/$part
      setpriv --reuid=nobody --regid=nogroup --clear-groups test -x "$path" && continue
      # Kept where only root may write: root restores from it.
      local saved="$aclsaved/${#granted[@]}.acl"
      if getfacl -p --absolute-names "$path" >"$saved" 2>/dev/null && setfacl -m u:nobody:x "$path" 2>/dev/null; then
        granted+=("$saved")
        echo "tovik.sh: the user nobody may pass $path for this run only"
      else
        echo "tovik.sh: the user nobody may not enter $path, so the tests cannot run unprivileged;" \
          "let others pass (chmod o+x $path) or put the project where they may" >&2
        return 1
      fi
    done
  done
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
  give_back_folders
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
    aclsaved=""
    granted=()
    # Also on a failure or an interrupt, the folders get their ACLs back
    # before the copies of them go.
    trap 'give_back_folders; rm -rf "$scratch" "$aclsaved" "$corpus" "$hexcorpus"' EXIT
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
