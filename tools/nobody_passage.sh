# shellcheck shell=bash
# Lets the user nobody pass folders it may not enter, for a while, and takes
# each passage back. Sourced by tovik.sh (run by root) and by its test.
#
# A passage is one ACL entry, user:nobody with x added. Set without the mask
# being recomputed, and with x added to the mask alone, it changes no other
# entry's effective rights; where adding x to the mask would widen another
# entry, the folder is not opened. Taking it back removes that entry (or puts
# nobody's earlier one back) and the mask as it was, on the very folder that
# was opened, and touches nothing else.

passage_paths=()
passage_ids=()
passage_users=()
passage_masks=()

# Runs a command as the user nobody, in a plain environment: its home and
# temporary folder are the ones given, none of root's. It runs in a session
# of its own, with no input, so it cannot reach root's terminal; out of the
# terminal's reach, it is ended from here on an interrupt.
as_nobody() {
  local home=$1 tmp=$2 pid="" rc ended=""
  shift 2
  # Set first: a signal that comes before the command has started ends it
  # as soon as it has.
  trap 'ended=130; end_nobodys_run' INT
  trap 'ended=143; end_nobodys_run' TERM
  setsid --wait setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env -i PATH="$PATH" LANG="${LANG:-C.UTF-8}" USER=nobody LOGNAME=nobody HOME="$home" TMPDIR="$tmp" "$@" </dev/null &
  pid=$!
  [ -z "$ended" ] || end_nobodys_run
  # A signal ends the wait early; the command's own end comes after.
  while :; do
    rc=0
    wait "$pid" || rc=$?
    kill -0 "$pid" 2>/dev/null || break
  done
  trap - INT TERM
  # Interrupted, the run fails whatever the command made of it.
  return "${ended:-$rc}"
}

# The session as_nobody started, or its first process while it has none yet.
end_nobodys_run() {
  [ -z "$pid" ] || kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null || true
}

nobody_may_pass() {
  setpriv --reuid=nobody --regid=nogroup --clear-groups test -x "$1"
}

refuse_passage() {
  echo "tovik.sh: the user nobody may not enter $1, so the tests cannot run unprivileged;" \
    "let others pass (chmod o+x $1) or put the project where they may" >&2
}

# Lets nobody pass the folder given, unless it already may.
grant_passage() {
  local path=$1 nid id acl line perms user="" mask="" hadmask="" group="" widens="" newuser=--x
  nobody_may_pass "$path" && return 0
  nid=$(id -u nobody)
  # A link is not opened: its target is not on the way it names.
  if [ -L "$path" ] || ! id=$(stat -c '%d:%i' -- "$path") || ! acl=$(getfacl -p -P -c -E -n -- "$path"); then
    refuse_passage "$path"
    return 1
  fi
  # Adding x to the mask widens every other entry it limits that holds x.
  while IFS= read -r line; do
    perms=${line##*:}
    case $line in
      mask::*) mask=$perms hadmask=yes ;;
      "user:$nid:"*) user=$perms ;;
      user::* | other::* | "") ;;
      *)
        [ "${line#group::}" = "$line" ] || group=$perms
        [ "${perms:2:1}" != x ] || widens=yes
        ;;
    esac
  done <<<"$acl"
  # Without a mask, the one the entry brings has the owning group's bits.
  [ -n "$hadmask" ] || mask=$group
  [ -z "$user" ] || newuser=${user:0:2}x
  if { [ "${mask:2:1}" != x ] && [ -n "$widens" ]; } ||
    ! setfacl -P -n -m "u:$nid:$newuser,m::${mask:0:2}x" -- "$path"; then
    refuse_passage "$path"
    return 1
  fi
  passage_paths+=("$path")
  passage_ids+=("$id")
  passage_users+=("$user")
  # An empty mask stands for a folder that had none.
  passage_masks+=("${hadmask:+$mask}")
  echo "tovik.sh: the user nobody may pass $path for this run only"
  # The entry may not be what decides (nobody owns the folder, say).
  if ! nobody_may_pass "$path"; then
    refuse_passage "$path"
    return 1
  fi
}

# Lets nobody pass every folder on the way to the one given.
open_way() {
  local path="" part parts
  IFS=/ read -ra parts <<<"${1#/}"
  for part in "${parts[@]}"; do
    path+=/$part
    grant_passage "$path" || return 1
  done
}

# Takes every passage back, the last first, and names each folder where that
# failed; fails if one did.
give_back_passages() {
  local i path nid failed=0 args
  ((${#passage_paths[@]})) || return 0
  nid=$(id -u nobody)
  for ((i = ${#passage_paths[@]} - 1; i >= 0; i--)); do
    path=${passage_paths[i]}
    if [ -L "$path" ] || [ "$(stat -c '%d:%i' -- "$path" 2>/dev/null)" != "${passage_ids[i]}" ]; then
      echo "tovik.sh: could not take the user nobody's passage back from $path: another file stands there now, left as it is" >&2
      failed=1
      continue
    fi
    # The entry first, then the mask: an entry added meanwhile may keep the
    # mask there, but never nobody's passage.
    args=(-x "u:$nid")
    [ -z "${passage_users[i]}" ] || args=(-m "u:$nid:${passage_users[i]}")
    if ! setfacl -P -n "${args[@]}" -- "$path"; then
      echo "tovik.sh: could not take the user nobody's passage back from $path" >&2
      failed=1
      continue
    fi
    args=(-x m::)
    [ -z "${passage_masks[i]}" ] || args=(-m "m::${passage_masks[i]}")
    if ! setfacl -P -n "${args[@]}" -- "$path"; then
      echo "tovik.sh: could not put the ACL mask of $path back as it was" >&2
      failed=1
    fi
  done
  passage_paths=()
  passage_ids=()
  passage_users=()
  passage_masks=()
  return "$failed"
}
