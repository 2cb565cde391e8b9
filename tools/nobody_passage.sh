# shellcheck shell=bash
# Lets the user nobody pass folders it may not enter, for a while, and takes
# each passage back. Sourced by tovik.sh (run by root) and by its test.
#
# A passage is one ACL entry, user:nobody with x added. Set without the mask
# being recomputed, and with x added to the mask alone, it changes no other
# entry's effective rights; where adding x to the mask would widen another
# entry, the folder is not opened. Taking it back removes that entry (or puts
# nobody's earlier one back), and the mask as it was where the mask is still
# the one the grant set, on the very folder that was opened, and touches
# nothing else.
#
# An interrupt (INT, TERM, HUP) that comes while a passage is set or taken
# back is held until that is done, and acted on then: a passage is recorded
# before the ACL changes, so the exit always finds it.

passage_paths=()
passage_ids=()
passage_users=()
passage_masks=()
passage_grants=()

# The run as nobody, while it may have processes: its session, the folder of
# the FIFOs its output goes through, root's ends of them until the run has
# its own, and root's processes copying that output out.
nobody_session=""
nobody_outputs=""
nobody_out=""
nobody_err=""
nobody_opened=""
nobody_copiers=()

# Holds INT, TERM and HUP off: each is only noted, and its trap (or default
# action) comes when release_signals is called.
hold_signals() {
  held_traps=$(trap -p INT TERM HUP)
  held_signal=""
  trap 'held_signal=${held_signal:-INT}' INT
  trap 'held_signal=${held_signal:-TERM}' TERM
  trap 'held_signal=${held_signal:-HUP}' HUP
}

release_signals() {
  trap - INT TERM HUP
  eval "$held_traps"
  [ -z "$held_signal" ] || kill -s "$held_signal" "$BASHPID"
}

# Runs a command out of reach of INT, TERM and HUP, which the terminal sends
# to the whole process group: cut short, a change of an ACL would be neither
# done nor known to be undone. One killed before it could shield itself had
# not started, and is run again.
shielded() {
  local rc
  while :; do
    rc=0
    (
      trap '' INT TERM HUP
      exec "$@"
    ) || rc=$?
    case $rc in
      129 | 130 | 143) ;;
      *) return "$rc" ;;
    esac
  done
}

# Runs a command as the user nobody, in a plain environment: its home and
# temporary folder are the ones given, none of root's. It runs in a session
# of its own, with no input and no descriptor of root's but its output, which
# goes through pipes that root's side copies out, so it cannot reach root's
# terminal. It is ended from here on an interrupt, and whatever is left of
# its session once it has ended.
as_nobody() {
  local home=$1 tmp=$2 pid="" rc ended="" fd saved
  shift 2
  # Without job control the run is no process group leader, so setsid makes
  # it the leader of a session of its own, whose id is its pid.
  local -
  set +m
  saved=$(trap -p INT TERM HUP)
  nobody_outputs=$(mktemp -d) || return 1
  mkfifo "$nobody_outputs/out" "$nobody_outputs/err" || return 1
  cat <"$nobody_outputs/out" &
  nobody_copiers=($!)
  cat <"$nobody_outputs/err" >&2 &
  nobody_copiers+=($!)
  exec {nobody_out}>"$nobody_outputs/out" {nobody_err}>"$nobody_outputs/err"
  nobody_opened=yes
  # Set first: a signal that comes before the command has started ends it
  # as soon as it has.
  trap 'ended=130; end_nobodys_run' INT
  trap 'ended=143; end_nobodys_run' TERM
  trap 'ended=129; end_nobodys_run' HUP
  (
    exec </dev/null 1>&"$nobody_out" 2>&"$nobody_err"
    for fd in /proc/"$BASHPID"/fd/*; do
      fd=${fd##*/}
      ((fd <= 2)) || eval "exec $fd>&-" 2>/dev/null
    done
    exec setsid --wait setpriv --reuid=nobody --regid=nogroup --clear-groups \
      env -i PATH="$PATH" LANG="${LANG:-C.UTF-8}" USER=nobody LOGNAME=nobody HOME="$home" TMPDIR="$tmp" "$@"
  ) &
  pid=$!
  nobody_session=$pid
  close_nobodys_outputs
  [ -z "$ended" ] || end_nobodys_run
  # A signal ends the wait early; the command's own end comes after.
  while :; do
    rc=0
    wait "$pid" || rc=$?
    kill -0 "$pid" 2>/dev/null || break
  done
  end_nobodys_session
  trap - INT TERM HUP
  eval "$saved"
  # Interrupted, the run fails whatever the command made of it.
  return "${ended:-$rc}"
}

# The session as_nobody started, or its first process while it has none yet.
end_nobodys_run() {
  [ -z "$pid" ] || pkill -TERM -s "$pid" || kill -TERM "$pid" 2>/dev/null || true
}

close_nobodys_outputs() {
  [ -z "$nobody_out" ] || exec {nobody_out}>&-
  [ -z "$nobody_err" ] || exec {nobody_err}>&-
  nobody_out=""
  nobody_err=""
}

# The processes of nobody's run still there, a pid and a state a line: those
# of its session, and any that left it but still hold its output.
nobodys_processes() {
  local copier exclude=(-e "^$BASHPID " -e "^$$ ")
  for copier in "${nobody_copiers[@]}"; do exclude+=(-e "^$copier "); done
  {
    [ -z "$nobody_session" ] || ps -s "$nobody_session" -o pid= -o stat=
    # By file, not by name: the FIFOs are not to be opened here.
    find /proc/[0-9]*/fd -mindepth 1 -maxdepth 1 -exec stat -L -c '%d:%i %n' -- {} + 2>/dev/null |
      awk -v ids="$(stat -c '%d:%i' -- "$nobody_outputs/out" "$nobody_outputs/err")" '
        BEGIN { split(ids, id, "\n"); want[id[1]]; want[id[2]] }
        $1 in want { split($2, p, "/"); print p[3], "-" }'
  } | awk '{ print $1, $2 }' | sort -u -k1,1n | grep -v "${exclude[@]}" || true
}

# Blocks until every process given has ended, all its threads (pidfd_open,
# then a wait on the descriptors: no process here is ours to wait for).
wait_for_ends() {
  perl -e 'my ($all, $n) = ("", 0);
    for (@ARGV) { my $fd = syscall(434, $_, 0); next if $fd < 0; vec($all, $fd, 1) = 1; $n++ }
    while ($n) {
      my $ready = $all;
      select($ready, undef, undef, undef) > 0 or next;
      for my $fd (0 .. 8 * length($ready) - 1) {
        if (vec($ready, $fd, 1)) { vec($all, $fd, 1) = 0; $n-- }
      }
    }' "$@"
}

# Ends every process left of nobody's run, and waits until none is there and
# its output has all been copied out. A zombie is waited for too: its other
# threads may not have ended yet.
end_nobodys_session() {
  local found live
  [ -n "$nobody_outputs" ] || return 0
  close_nobodys_outputs
  while :; do
    found=$(nobodys_processes)
    live=$(awk '$2 !~ /^Z/ { print $1 }' <<<"$found")
    # shellcheck disable=SC2086 # one pid a word
    [ -z "$live" ] || kill -KILL $live 2>/dev/null || true
    # shellcheck disable=SC2046
    [ -z "$found" ] || wait_for_ends $(cut -d' ' -f1 <<<"$found")
    [ -n "$live" ] || break
  done
  # Cut short before root's ends were opened, a copier may wait for a writer
  # that never comes.
  [ -n "$nobody_opened" ] || kill -TERM "${nobody_copiers[@]}" 2>/dev/null || true
  wait "${nobody_copiers[@]}" 2>/dev/null || true
  rm -rf "$nobody_outputs"
  nobody_session=""
  nobody_outputs=""
  nobody_opened=""
  nobody_copiers=()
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
  local path=$1 nid id acl line perms user="" mask="" hadmask="" group="" widens="" newuser=--x granted rc=0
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
  granted=${mask:0:2}x
  if [ "${mask:2:1}" != x ] && [ -n "$widens" ]; then
    refuse_passage "$path"
    return 1
  fi
  hold_signals
  passage_paths+=("$path")
  passage_ids+=("$id")
  passage_users+=("$user")
  # An empty mask stands for a folder that had none.
  passage_masks+=("${hadmask:+$mask}")
  passage_grants+=("$granted")
  shielded setfacl -P -n -m "u:$nid:$newuser,m::$granted" -- "$path" || rc=$?
  # A refused change changed nothing.
  if ((rc)); then
    unset 'passage_paths[-1]' 'passage_ids[-1]' 'passage_users[-1]' 'passage_masks[-1]' 'passage_grants[-1]'
  fi
  release_signals
  if ((rc)); then
    refuse_passage "$path"
    return 1
  fi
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

# Takes one passage back; fails, naming the folder, where that failed.
give_back_passage() {
  local nid=$1 path=$2 id=$3 user=$4 mask=$5 granted=$6 acl line now="" nowmask="" args
  if [ -L "$path" ] || [ "$(stat -c '%d:%i' -- "$path" 2>/dev/null)" != "$id" ]; then
    echo "tovik.sh: could not take the user nobody's passage back from $path: another file stands there now, left as it is" >&2
    return 1
  fi
  if ! acl=$(shielded getfacl -p -P -c -E -n -- "$path"); then
    echo "tovik.sh: could not take the user nobody's passage back from $path" >&2
    return 1
  fi
  while IFS= read -r line; do
    case $line in
      mask::*) nowmask=${line##*:} ;;
      "user:$nid:"*) now=${line##*:} ;;
    esac
  done <<<"$acl"
  # The entry first, then the mask: an entry added meanwhile may keep the
  # mask there, but never nobody's passage.
  args=()
  if [ -n "$user" ]; then
    [ "$now" = "$user" ] || args=(-m "u:$nid:$user")
  elif [ -n "$now" ]; then
    args=(-x "u:$nid")
  fi
  if ((${#args[@]})) && ! shielded setfacl -P -n "${args[@]}" -- "$path"; then
    echo "tovik.sh: could not take the user nobody's passage back from $path" >&2
    return 1
  fi
  # A mask changed meanwhile (by a chmod, say) is the owner's: the one of
  # before, put back, would widen what they narrowed. One still as it was
  # was never changed here.
  if [ "$nowmask" != "$granted" ]; then
    [ "$nowmask" = "$mask" ] || echo "tovik.sh: the ACL mask of $path was changed during the run, and is left as it is"
    return 0
  fi
  [ "$mask" != "$granted" ] || return 0
  args=(-x m::)
  [ -z "$mask" ] || args=(-m "m::$mask")
  if ! shielded setfacl -P -n "${args[@]}" -- "$path"; then
    echo "tovik.sh: could not put the ACL mask of $path back as it was" >&2
    return 1
  fi
}

# Ends what is left of nobody's run, then takes every passage back, the last
# first, and names each folder where that failed; fails if one did.
give_back_passages() {
  local i nid failed=0
  hold_signals
  end_nobodys_session
  ((${#passage_paths[@]} == 0)) || nid=$(id -u nobody)
  for ((i = ${#passage_paths[@]} - 1; i >= 0; i--)); do
    give_back_passage "$nid" "${passage_paths[i]}" "${passage_ids[i]}" "${passage_users[i]}" \
      "${passage_masks[i]}" "${passage_grants[i]}" || failed=1
  done
  passage_paths=()
  passage_ids=()
  passage_users=()
  passage_masks=()
  passage_grants=()
  release_signals
  return "$failed"
}

# For an EXIT trap: the command ends anyway, so a further interrupt is
# ignored rather than cut the giving back short. Returns the status given,
# or 1 where a passage could not be taken back.
give_back_at_exit() {
  trap '' INT TERM HUP
  give_back_passages || return 1
  return "$1"
}
