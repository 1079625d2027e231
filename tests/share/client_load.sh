#!/usr/bin/env bash
# One client machine's share of the load, run inside its namespaces by
# share_env.sh: a tree editor, a default-table editor and the command line
# setting and removing project defaults, all at once. Acknowledgements go to
# DIR/acks (this machine's disk, not the share).
#   client_load.sh DIR NAME NUMBER EDITS CLI_EDITS WORKER HALVO [kill|drop]
# kill: a second tree editor is killed at random moments (below); drop: a
# second tree editor is killed, then the client's sshfs (the machine drops
# off the network).
set -u
dir=$1 name=$2 number=$3 edits=$4 cli_edits=$5 worker=$6 halvo=$7 chaos=${8:-}
acks=$dir/acks
mnt=$dir/mnt

"$worker" tree "$mnt/user/MASTER.tbl" "$name-t" "$edits" >>"$acks/$name.tree" 2>>"$acks/$name.tree.err" &
tree_pid=$!
"$worker" defaults "$mnt/proj/PNIDCROS.tbl" "$name-d" "$edits" >"$acks/$name.defaults" 2>"$acks/$name.defaults.err" &
defaults_pid=$!
(
  for ((k = 1; k <= cli_edits; k++)); do
    n=$((number * 1000 + k))
    if "$halvo" set-default M "f$n.pid" "CpEquipmentClass=K$n" 2>>"$acks/$name.cli.err"; then
      echo "set K$n"
    else
      echo "fail set K$n"
    fi
    if ((k % 2 == 0)); then
      if "$halvo" remove-default M "CpEquipmentClass=K$n" 2>>"$acks/$name.cli.err"; then
        echo "removed K$n"
      else
        echo "fail remove K$n"
      fi
    fi
  done
) >"$acks/$name.cli" &
cli_pid=$!

# kill: beside the tree editor, a second one with work enough to be at it is
# started and killed at a random moment, five times over; drop: such a second
# editor is killed once, then the machine's sshfs.
pause() { sleep "$(awk -v s=$RANDOM -v b="$1" -v r="$2" 'BEGIN { srand(s); printf "%.2f", b + rand() * r }')"; }
# A second tree editor with work enough to be at it when killed, however fast
# the build, killed at a random moment.
kill_an_editor() {
  "$worker" tree "$mnt/user/MASTER.tbl" "$name-$1" $((edits * 20)) >>"$acks/$name.tree" \
    2>>"$acks/$name.tree.err" &
  local victim=$!
  pause 0.2 0.8
  kill -9 "$victim" && echo "killed tree" >>"$acks/$name.chaos"
  wait "$victim" 2>/dev/null
}
if [ "$chaos" = kill ]; then
  for ((round = 1; round <= 5; round++)); do
    kill_an_editor "k$round"
  done
elif [ "$chaos" = drop ]; then
  kill_an_editor v
  pause 0.1 0.7
  kill -9 "$SHARE_SSHFS_PID" && echo "dropped" >>"$acks/$name.chaos"
fi
status=0
wait "$tree_pid" || status=1
wait "$defaults_pid" || status=1
wait "$cli_pid" || status=1
exit $status
