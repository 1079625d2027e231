#!/usr/bin/env bash
# One client machine's share of the load, run inside its namespaces by
# share_env.sh: a tree editor, a default-table editor and the command line
# setting and removing project defaults, all at once. Acknowledgements go to
# DIR/acks (this machine's disk, not the share).
#   client_load.sh DIR NAME NUMBER EDITS CLI_EDITS WORKER HALVO [kill|drop]
# kill: the tree editor is killed at a random moment; drop: so is the
# client's sshfs (the machine drops off the network).
set -u
dir=$1 name=$2 number=$3 edits=$4 cli_edits=$5 worker=$6 halvo=$7 chaos=${8:-}
acks=$dir/acks
mnt=$dir/mnt

# A tree editor to be killed has work enough to be at it then.
tree_edits=$edits
[ -n "$chaos" ] && tree_edits=$((edits * 20))
"$worker" tree "$mnt/user/MASTER.tbl" "$name-t" "$tree_edits" >"$acks/$name.tree" 2>"$acks/$name.tree.err" &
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

if [ -n "$chaos" ]; then
  sleep "$(awk -v s=$RANDOM 'BEGIN { srand(s); printf "%.2f", 0.2 + rand() }')"
  kill -9 "$tree_pid" && echo "killed tree" >>"$acks/$name.chaos"
  if [ "$chaos" = drop ]; then
    sleep "$(awk -v s=$RANDOM 'BEGIN { srand(s); printf "%.2f", 0.1 + rand() * 0.7 }')"
    kill -9 "$SHARE_SSHFS_PID" && echo "dropped" >>"$acks/$name.chaos"
  fi
fi
status=0
wait "$tree_pid" || status=1
wait "$defaults_pid" || status=1
wait "$cli_pid" || status=1
exit $status
