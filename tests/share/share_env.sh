#!/usr/bin/env bash
# A file server on this machine for the share tests: sshd on a free loopback
# port with throwaway keys exports DIR/export; each client runs in its own
# UTS, PID and mount namespace (its own host name and process ids, as another
# machine has) with the export mounted by sshfs at DIR/mnt.
#
#   share_env.sh check             exit 0 when this machine can run a share
#   share_env.sh start DIR         start the server in the background (DIR/sshd.pid)
#   share_env.sh serve DIR         run the server in the foreground until this
#                                  process's parent ends or it is stopped
#   share_env.sh client DIR NAME CMD...
#                                  run CMD as machine NAME with the share at
#                                  DIR/mnt; its sshfs pid is in $SHARE_SSHFS_PID
#   share_env.sh mount DIR MNT     mount the export at MNT on this machine, in
#                                  the foreground until this process's parent
#                                  ends or it is stopped
#   share_env.sh stop DIR          stop the server and every client
set -u

sshd_bin=/usr/sbin/sshd

check() {
  local missing=()
  [ -x "$sshd_bin" ] || missing+=(sshd)
  command -v sshfs >/dev/null || missing+=(sshfs)
  command -v ssh-keygen >/dev/null || missing+=(ssh-keygen)
  command -v unshare >/dev/null || missing+=(unshare)
  command -v setpriv >/dev/null || missing+=(setpriv)
  [ -c /dev/fuse ] && [ -r /dev/fuse ] && [ -w /dev/fuse ] || missing+=(/dev/fuse)
  [ "$(id -u)" -eq 0 ] || missing+=("root (for namespaces and sshd)")
  if ((${#missing[@]})); then
    echo "missing: ${missing[*]}"
    return 1
  fi
  # Namespaces may be refused inside some containers.
  if ! unshare --uts --pid --mount --fork --mount-proc true 2>/dev/null; then
    echo "missing: unshare of UTS, PID and mount namespaces"
    return 1
  fi
}

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

prepare() {
  local dir=$1
  mkdir -p "$dir/export" "$dir/mnt" "$dir/keys" /run/sshd
  chmod 700 "$dir/keys"
  ssh-keygen -q -t ed25519 -N '' -f "$dir/keys/host" || return 1
  ssh-keygen -q -t ed25519 -N '' -f "$dir/keys/client" || return 1
  cp "$dir/keys/client.pub" "$dir/keys/authorized_keys"
  local port
  port=$(free_port) || return 1
  echo "$port" >"$dir/port"
  cat >"$dir/sshd_config" <<CONF
Port $port
ListenAddress 127.0.0.1
HostKey $dir/keys/host
AuthorizedKeysFile $dir/keys/authorized_keys
PidFile $dir/sshd.pid
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
MaxStartups 64
MaxSessions 64
Subsystem sftp internal-sftp
CONF
}

start() {
  local dir=$1
  prepare "$dir" || return 1
  "$sshd_bin" -f "$dir/sshd_config" -E "$dir/sshd.log" || return 1
  for _ in $(seq 100); do
    [ -s "$dir/sshd.pid" ] && return 0
    sleep 0.05
  done
  echo "sshd did not start" >&2
  return 1
}

serve() {
  local dir=$1
  prepare "$dir" || return 1
  # Ends with whoever started it, however that ends.
  exec setpriv --pdeathsig TERM "$sshd_bin" -D -f "$dir/sshd_config" -E "$dir/sshd.log"
}

sshfs_options() {
  local dir=$1
  echo "port=$(cat "$dir/port"),IdentityFile=$dir/keys/client,StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,LogLevel=ERROR,BatchMode=yes"
}

mount_here() {
  local dir=$1 mnt=$2
  mkdir -p "$mnt"
  exec setpriv --pdeathsig TERM sshfs -f -o "$(sshfs_options "$dir")" "root@127.0.0.1:$dir/export" "$mnt"
}

# Inside the client's namespaces: name the machine, mount, run, unmount.
inside() {
  local dir=$1 name=$2
  shift 2
  hostname "$name"
  sshfs -o "$(sshfs_options "$dir")" "root@127.0.0.1:$dir/export" "$dir/mnt" || return 1
  SHARE_SSHFS_PID=$(pgrep -n -x sshfs)
  export SHARE_SSHFS_PID
  "$@"
  local status=$?
  fusermount3 -u -z "$dir/mnt" 2>/dev/null
  return $status
}

client() {
  local dir=$1
  # The client's machine goes with whoever started it.
  exec setpriv --pdeathsig KILL unshare --uts --pid --mount --fork --mount-proc --kill-child "$0" inside "$@"
}

stop() {
  local dir=$1
  if [ -s "$dir/sshd.pid" ]; then
    kill "$(cat "$dir/sshd.pid")" 2>/dev/null
    rm -f "$dir/sshd.pid"
  fi
}

cmd=${1:-}
shift || true
case "$cmd" in
  check) check ;;
  start) start "$@" ;;
  serve) serve "$@" ;;
  mount) mount_here "$@" ;;
  client) client "$@" ;;
  inside) inside "$@" ;;
  stop) stop "$@" ;;
  *) echo "usage: $0 check | start DIR | serve DIR | client DIR NAME CMD... | mount DIR MNT | stop DIR" >&2; exit 2 ;;
esac
