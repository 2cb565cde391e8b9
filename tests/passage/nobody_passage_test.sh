#!/usr/bin/env bash
# Opens folders of several ACL shapes to the user nobody and takes each
# passage back: nobody may pass, no other entry's effective rights change, and
# every ACL ends byte for byte as it was, also where a folder was replaced in
# between.
set -uo pipefail
lib=$1

skip() {
  echo "skipped: $*"
  exit 77
}
[ "$(id -u)" -eq 0 ] || skip "it needs root, to set ACLs on folders of others and to act as the user nobody"
id nobody >/dev/null 2>&1 || skip "there is no user nobody"
# shellcheck source=SCRIPTDIR/../../tools/nobody_passage.sh
. "$lib"
nid=$(id -u nobody)
other_user=$((nid == 12345 ? 12347 : 12345))
other_group=12346

top=$(mktemp -d) || exit 1
trap 'rm -rf "$top"' EXIT
parent=$(dirname "$top")
setpriv --reuid=nobody --regid=nogroup --clear-groups test -x "$parent" || skip "the user nobody may not reach $parent"
setfacl -m "u:$other_user:r" "$top" 2>/dev/null && setfacl -b "$top" || skip "the file system of $parent holds no ACLs"
chmod 0700 "$top"

failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}

nobody_passes() {
  setpriv --reuid=nobody --regid=nogroup --clear-groups test -x "$1"
}

# Every entry's effective rights but nobody's (the mask's own line aside), as
# getfacl reckons them.
effective_rights() {
  getfacl -p -n -c -- "$1" | awk -v me="user:$nid:" '
    $0 == "" || /^mask::/ || index($0, me) == 1 { next }
    { split($1, e, ":"); r = e[3]
      if (match($0, /#effective:[-rwx]+/)) r = substr($0, RSTART + 11, RLENGTH - 11)
      print e[1] ":" e[2] ":" r }'
}

# name|mode|ACL entries to add|what granting does: opens, refuses (nothing
# changed), or refuses once set (the entry does not decide; given back later)
shapes=(
  "plain|0700||opens"
  "group|0750||opens"
  "named|0750|u:$other_user:rwx,m::r-x|opens"
  "narrow|0700|u:$other_user:r--,g:$other_group:rw-,m::r--|opens"
  "nobodynone|0700|u:$nid:---|opens"
  "nobodyread|0750|u:$nid:r--,u:$other_user:rwx,m::r-x|opens"
  "widensuser|0750|u:$other_user:rwx,m::r--|refuses"
  "widensowninggroup|0750|m::r--|refuses"
  "widensnamedgroup|0700|g:$other_group:r-x,m::r--|refuses"
  "ownedbynobody|0070||refusesonceset"
  "link|||refuses"
)

# The scratch folder itself is the first mode-0700 folder on the way.
getfacl -p -- "$top" >"$top/self.before"
grant_passage "$top" >/dev/null 2>&1 || fail "$top: not opened"
nobody_passes "$top" || fail "$top: nobody may not pass"

mkdir -m 0700 "$top/target"
for shape in "${shapes[@]}"; do
  IFS='|' read -r name mode entries outcome <<<"$shape"
  dir=$top/$name
  if [ "$name" = link ]; then
    ln -s target "$dir"
    whose=$top/target
  else
    mkdir "$dir"
    chmod "$mode" "$dir"
    [ "$name" != ownedbynobody ] || chown nobody "$dir"
    [ -z "$entries" ] || setfacl -m "$entries" "$dir"
    whose=$dir
  fi
  getfacl -p -- "$whose" >"$top/$name.before"
  effective_rights "$whose" >"$top/$name.rights"
  grant_passage "$dir" >"$top/$name.out" 2>"$top/$name.err"
  rc=$?
  refusal="tovik.sh: the user nobody may not enter $dir, so the tests cannot run unprivileged; let others pass (chmod o+x $dir) or put the project where they may"
  case $outcome in
    opens)
      [ "$rc" -eq 0 ] || fail "$name: not opened: $(cat "$top/$name.err")"
      nobody_passes "$dir" || fail "$name: nobody may not pass"
      effective_rights "$dir" | cmp -s - "$top/$name.rights" ||
        fail "$name: other entries' rights changed: $(getfacl -p -n -- "$dir")"
      ;;
    refuses*)
      [ "$rc" -ne 0 ] || fail "$name: opened, should be refused"
      grep -qxF "$refusal" "$top/$name.err" || fail "$name: no refusal on stderr: $(cat "$top/$name.err")"
      if [ "$outcome" = refuses ]; then
        getfacl -p -- "$whose" | cmp -s - "$top/$name.before" || fail "$name: ACL changed by a refusal"
      fi
      ;;
  esac
done

give_back_passages >/dev/null 2>"$top/giveback.err" || fail "giving back failed: $(cat "$top/giveback.err")"
[ ! -s "$top/giveback.err" ] || fail "giving back complained: $(cat "$top/giveback.err")"
getfacl -p -- "$top" | cmp -s - "$top/self.before" || fail "$top: ACL not as before"
for shape in "${shapes[@]}"; do
  IFS='|' read -r name _ <<<"$shape"
  whose=$top/$name
  [ "$name" != link ] || whose=$top/target
  getfacl -p -- "$whose" | cmp -s - "$top/$name.before" ||
    fail "$name: ACL not as before: $(getfacl -p -- "$whose" | diff "$top/$name.before" -)"
done

# Folders replaced between the grant and the giving back: a link in one's
# place is not followed, another folder in one's place is not touched, both
# are named, and the folder between them is given back all the same. A
# folder whose ACL gained an entry meanwhile (the mask left as the grant set
# it) loses nobody's, keeps the mask the new entry needs, and is named.
mkdir -m 0700 "$top/swap"
for name in first middle gained last; do
  mkdir "$top/swap/$name"
  chmod 0700 "$top/swap/$name"
  getfacl -p -- "$top/swap/$name" >"$top/swap/$name.before"
done
mkdir "$top/swap/elsewhere"
chmod 0750 "$top/swap/elsewhere"
setfacl -m "u:$other_user:rwx,m::r-x" "$top/swap/elsewhere"
getfacl -p -- "$top/swap/elsewhere" >"$top/swap/elsewhere.before"
for dir in "$top" "$top/swap"; do
  grant_passage "$dir" >/dev/null 2>&1 || fail "$dir: not opened"
done
for name in first middle gained last; do
  grant_passage "$top/swap/$name" >/dev/null 2>&1 || fail "swap/$name: not opened"
done
mv "$top/swap/first" "$top/swap/first.moved"
ln -s elsewhere "$top/swap/first"
mv "$top/swap/last" "$top/swap/last.moved"
mkdir "$top/swap/last"
chmod 0700 "$top/swap/last"
getfacl -p -- "$top/swap/last" >"$top/swap/last.new"
setfacl -n -m "u:$other_user:r--" "$top/swap/gained"
if give_back_passages >/dev/null 2>"$top/swap.err"; then
  fail "giving back over replaced folders reported success"
fi
for name in first last; do
  grep -qF "tovik.sh: could not take the user nobody's passage back from $top/swap/$name:" "$top/swap.err" ||
    fail "swap/$name: not named: $(cat "$top/swap.err")"
done
getfacl -p -- "$top/swap/elsewhere" | cmp -s - "$top/swap/elsewhere.before" || fail "a link's target was changed"
getfacl -p -- "$top/swap/last" | cmp -s - "$top/swap/last.new" || fail "the folder now in a passage's place was changed"
getfacl -p -- "$top/swap/middle" | cmp -s - "$top/swap/middle.before" || fail "swap/middle: not given back"
grep -qxF "tovik.sh: could not put the ACL mask of $top/swap/gained back as it was" "$top/swap.err" ||
  fail "swap/gained: not named: $(cat "$top/swap.err")"
! getfacl -p -n -c -- "$top/swap/gained" | grep -q "^user:$nid:" || fail "swap/gained: nobody's entry kept"
getfacl -p -- "$top" | cmp -s - "$top/self.before" || fail "$top: not given back after a failure"
give_back_passages >/dev/null 2>&1 || fail "passages once reported were given back again"

# The command run as nobody has a session of its own, no input, and its
# exit status comes back, also where it starts a process group of its own.
echo "typed into root's terminal" >"$top/input"
session=$(cut -d' ' -f6 "/proc/$$/stat")
seen=$(as_nobody "$top" "$top" sh -c 'echo "$(id -un) $(cut -d" " -f6 /proc/self/stat) $(readlink /proc/self/fd/0)"' <"$top/input")
read -r who theirs input <<<"$seen"
[ "$who" = nobody ] || fail "the command ran as ${who:-nobody knows whom}"
[ -n "$theirs" ] && [ "$theirs" != "$session" ] || fail "the command as nobody shares the session $session"
[ "$input" = /dev/null ] || fail "the command as nobody reads from $input"
(
  set -m
  as_nobody "$top" "$top" sh -c 'exit 3' </dev/null
)
rc=$?
[ "$rc" -eq 3 ] || fail "the command as nobody ended with 3, as_nobody with $rc"

# Ended while the command as nobody runs, as_nobody ends that command's whole
# session, a process and its child, before it returns (the last writer of the
# pipe has gone when it reports its end), and fails even where the command
# ends as if it succeeded. The handler is immediate, so no signal is lost.
twins='use POSIX;
  fork // POSIX::_exit(1) or exec "sleep", "600" or POSIX::_exit(1);
  sigaction(SIGTERM, POSIX::SigAction->new(sub { POSIX::_exit(0) }));
  $| = 1; print "started\n"; sleep 600;'
mkfifo "$top/run"
bash -c '. "$1"; as_nobody / / perl -e "$2"; echo "ended $?"' _ "$lib" "$twins" >"$top/run" &
runner=$!
exec 3<"$top/run"
read -r started <&3
[ "$started" = started ] || fail "the command as nobody did not start: $started"
kill -TERM "$runner"
read -r ended <&3
[ "$ended" = "ended 143" ] || fail "ended from outside, as_nobody reported ${ended:-nothing}"
read -r rest <&3 && fail "after as_nobody's end, the pipe still gave $rest"
exec 3<&-
wait "$runner"

# A mask the owner narrowed during the run stays narrowed, nobody's entry
# goes all the same, and the folder is named; elsewhere it is put back.
# name|mode|ACL entries to add|how the owner narrows it
narrowings=(
  "chmod|0750|u:$other_user:rwx,m::r-x|chmod 0700"
  "setfacl|0750|u:$other_user:rwx,m::r-x|setfacl -n -m m::--x"
  "nomask|0750||chmod 0700"
)
mkdir -m 0700 "$top/narrowed"
grant_passage "$top" >/dev/null 2>&1 || fail "$top: not opened"
grant_passage "$top/narrowed" >/dev/null 2>&1 || fail "narrowed: not opened"
for row in "${narrowings[@]}"; do
  IFS='|' read -r name mode entries narrowing <<<"$row"
  dir=$top/narrowed/$name
  mkdir "$dir"
  chmod "$mode" "$dir"
  [ -z "$entries" ] || setfacl -m "$entries" "$dir"
  grant_passage "$dir" >/dev/null 2>&1 || fail "narrowed/$name: not opened"
  $narrowing "$dir"
  getfacl -p -n -- "$dir" | grep -v "^user:$nid:" >"$top/narrowed/$name.before"
done
give_back_passages >"$top/narrow.out" 2>"$top/narrow.err" || fail "giving back narrowed masks failed: $(cat "$top/narrow.err")"
[ ! -s "$top/narrow.err" ] || fail "giving back narrowed masks complained: $(cat "$top/narrow.err")"
for row in "${narrowings[@]}"; do
  IFS='|' read -r name _ <<<"$row"
  dir=$top/narrowed/$name
  getfacl -p -n -- "$dir" | cmp -s - "$top/narrowed/$name.before" ||
    fail "narrowed/$name: not as the owner left it: $(getfacl -p -n -- "$dir" | diff "$top/narrowed/$name.before" -)"
  grep -qxF "tovik.sh: the ACL mask of $dir was changed during the run, and is left as it is" "$top/narrow.out" ||
    fail "narrowed/$name: not named: $(cat "$top/narrow.out")"
done
getfacl -p -- "$top" | cmp -s - "$top/self.before" || fail "$top: not given back beside narrowed masks"

# A setfacl earlier on the way that, on its first call whose arguments hold
# $SIGNAL_AT, sends $SIGNAL to the shell that ran it (or to that shell's
# process group, as a terminal does) and takes its time before it does its
# work; and that logs the processes of nobody's still in $WATCH when it takes
# a passage back.
mkdir "$top/bin"
cat >"$top/bin/setfacl" <<'WRAPPER'
#!/usr/bin/env bash
if [[ " $* " == *" -x u:"* && -n "${WATCH:-}" ]]; then
  for p in $(pgrep -u nobody); do
    case $(readlink "/proc/$p/cwd") in "$WATCH" | "$WATCH"/*) echo "$p" >>"$WATCH.alive" ;; esac
  done
fi
if [ -n "${SIGNAL:-}" ] && [[ " $* " == *"$SIGNAL_AT"* ]] && mkdir "$MARK" 2>/dev/null; then
  if [ "$SIGNAL_TO" = group ]; then kill -s "$SIGNAL" 0; else kill -s "$SIGNAL" "$PPID"; fi
  sleep 0.2
fi
exec /usr/bin/setfacl "$@"
WRAPPER
chmod 0755 "$top/bin/setfacl"
wrapped=$top/bin:$PATH

# The processes of nobody's whose working folder is the one given or below.
nobodys_in() {
  local p
  for p in $(pgrep -u nobody); do
    case $(readlink "/proc/$p/cwd") in "$1" | "$1"/*) echo "$p" ;; esac
  done
}

# A signal while a passage is set or taken back waits until that is done:
# every ACL ends as it was, and the signal is then acted on (a shell ends by
# it; one ending anyway ends with the status it had). Each run grants two
# folders, then takes them back, or exits and takes them back on its exit.
# name|signal|sent to|when (the setfacl arguments)|how the run ends|status
signalings=(
  "grant|TERM|shell|-m u:|giveback|143"
  "grantgroup|HUP|group|-m u:|giveback|129"
  "giveback|TERM|shell|-x u:|giveback|143"
  "exit|TERM|shell|-x u:|exit|1"
  "exitgroup|HUP|group|-x u:|exit|1"
)
subject='. "$1"
  trap "give_back_at_exit \$?" EXIT
  grant_passage "$2" && grant_passage "$3" || exit 1
  [ "$4" = giveback ] || exit 1
  give_back_passages
  echo "went on"'
grant_passage "$top" >/dev/null 2>&1 || fail "$top: not opened"
mkdir -m 0711 "$top/sig"
for row in "${signalings[@]}"; do
  IFS='|' read -r name signal to at ending status <<<"$row"
  mkdir -m 0711 "$top/sig/$name"
  mkdir -m 0700 "$top/sig/$name/a" "$top/sig/$name/b"
  getfacl -p -- "$top/sig/$name/a" "$top/sig/$name/b" >"$top/sig/$name.before"
  # Read to its end: the setfacl a shell left running has ended too.
  seen=$( (
    set -m
    PATH=$wrapped SIGNAL=$signal SIGNAL_TO=$to SIGNAL_AT=$at MARK=$top/sig/$name.mark \
      bash -c "$subject" _ "$lib" "$top/sig/$name/a" "$top/sig/$name/b" "$ending" 2>&1 &
    wait "$!"
    echo "status $?"
  ) 2>/dev/null)
  [ -d "$top/sig/$name.mark" ] || fail "sig/$name: no $signal was sent"
  [ "${seen##*$'\n'}" = "status $status" ] || fail "sig/$name: ended with ${seen##*$'\n'}, not $status"
  [[ $seen != *"went on"* ]] || fail "sig/$name: the $signal was not acted on"
  getfacl -p -- "$top/sig/$name/a" "$top/sig/$name/b" | cmp -s - "$top/sig/$name.before" ||
    fail "sig/$name: ACLs not as before: $(getfacl -p -- "$top/sig/$name/a" "$top/sig/$name/b" | diff "$top/sig/$name.before" -)"
done
give_back_passages >/dev/null 2>&1 || fail "$top: not given back after the signals"

# However the run as nobody ends, on a hangup or of itself, none of its
# processes is left: neither one that ignores TERM, in a process group of its
# own, nor one that left its session but holds its output. On a hangup they
# have all ended before the passages are taken back.
leftovers='cd "$HOME" || exit 1
  perl -e "\$SIG{TERM} = q(IGNORE); setpgrp(0, 0); sleep 600" &
  setsid sleep 600 &
  echo started'
mkdir -m 0700 "$top/hup"
chown nobody "$top/hup"
mkfifo "$top/hup.run"
PATH=$wrapped WATCH=$top/hup bash -c '. "$1"
  trap "give_back_at_exit \$?" EXIT
  grant_passage "$2" && grant_passage "$3" || exit 1
  as_nobody "$3" "$3" sh -c "$4; wait" || exit' _ "$lib" "$top" "$top/hup" "$leftovers" >"$top/hup.run" 2>&1 &
runner=$!
exec 3<"$top/hup.run"
while read -r line <&3 && [ "$line" != started ]; do :; done
[ "$line" = started ] || fail "the run as nobody did not start"
kill -HUP "$runner"
wait "$runner"
rc=$?
exec 3<&-
[ "$rc" -eq 129 ] || fail "ended by a hangup, the run ended with $rc"
[ ! -s "$top/hup.alive" ] || fail "nobody's processes $(tr '\n' ' ' <"$top/hup.alive")were there when the passages were taken back"
left=$(nobodys_in "$top/hup" | tr "\n" " ")
[ -z "$left" ] || fail "after a hangup, nobody's processes $left were left"
# shellcheck disable=SC2086 # one pid a word
[ -z "$left" ] || kill -KILL $left
getfacl -p -- "$top" | cmp -s - "$top/self.before" || fail "$top: not given back after a hangup"
grant_passage "$top" >/dev/null 2>&1 || fail "$top: not opened"
as_nobody "$top/hup" "$top/hup" sh -c "$leftovers; exit 0" >/dev/null || fail "the run as nobody failed"
left=$(nobodys_in "$top/hup" | tr "\n" " ")
give_back_passages >/dev/null 2>&1 || fail "$top: not given back after a run as nobody"
[ -z "$left" ] || fail "after the run as nobody ended, its processes $left were left"
# shellcheck disable=SC2086 # one pid a word
[ -z "$left" ] || kill -KILL $left

# The run as nobody holds no descriptor of root's terminal: its output goes
# through a pipe that root's side copies out, to that terminal.
cat >"$top/tty.sh" <<'TTY'
[ -t 1 ] && [ -t 2 ] && echo "root's output is a terminal"
. "$1"
as_nobody / / sh -c 'for fd in /proc/$$/fd/*; do echo "fd ${fd##*/} $(readlink "$fd")"; done
  echo "tty $(cut -d" " -f7 /proc/$$/stat)"'
TTY
seen=$(script -qec "bash $top/tty.sh $lib" /dev/null </dev/null | tr -d '\r')
[[ $seen == *"root's output is a terminal"* ]] || fail "the run as nobody was not given a terminal: $seen"
[[ $seen == *"fd 1 "* && $seen == *"tty "* ]] || fail "the run as nobody's output did not reach root's terminal: $seen"
while read -r what fd target; do
  case $what:$fd:$target in
    fd:*:/dev/pts/* | fd:*:/dev/tty* | fd:*:/dev/console | fd:*:/dev/ptmx) fail "the run as nobody holds root's terminal as $fd: $target" ;;
    tty:0: | fd:*) ;;
    tty:*) fail "the run as nobody has root's terminal as its controlling one" ;;
  esac
done <<<"$seen"

exit "$failed"
