# A one-machine Slurm cluster of its own, for tests and benchmarks (sourced).
# cluster_start FOLDER starts munged, slurmctld and slurmd with every file of
# theirs in FOLDER (key, sockets, configuration, state, logs, pid files) on free
# loopback ports, exports SLURM_CONF for sbatch, squeue and scancel, and waits
# until the node takes jobs. cluster_stop stops exactly the daemons it started,
# by their process ids. Starting slurmctld needs root; without it, or when a
# daemon does not come up, cluster_start says why and returns 1.

cluster_pids=()

# A loopback port nothing listens on (bash's /dev/tcp connects when one does).
cluster_free_port() {
  local port
  for _ in $(seq 1 100); do
    port=$((20000 + RANDOM % 40000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return 0
    fi
  done
  return 1
}

# Waits up to $2 seconds for the command $1 to succeed.
cluster_wait_for() {
  local deadline=$((SECONDS + $2))
  until eval "$1" >/dev/null 2>&1; do
    if [ "$SECONDS" -ge "$deadline" ]; then return 1; fi
    sleep 0.2
  done
}

cluster_log_tail() {
  local log
  for log in "$cluster_dir"/*.log "$cluster_dir"/*.out; do
    [ -f "$log" ] || continue
    echo "--- $log (last lines)" >&2
    tail -n 15 "$log" >&2
  done
}

cluster_start() {
  cluster_dir=$1
  if [ "$(id -u)" -ne 0 ]; then
    echo "cluster: slurmctld and slurmd must run as root here to start jobs as this user; run as root" >&2
    return 1
  fi
  local tool
  for tool in munged slurmctld slurmd sbatch squeue scancel scontrol; do
    if ! command -v "$tool" >/dev/null; then
      echo "cluster: $tool is missing (install slurm-wlm and munge: scripts/install-deps.sh)" >&2
      return 1
    fi
  done
  mkdir -p "$cluster_dir"/{munge,state,spool}
  chmod 700 "$cluster_dir/munge"
  head -c 1024 /dev/urandom >"$cluster_dir/munge/munge.key"
  chmod 400 "$cluster_dir/munge/munge.key"
  local socket=$cluster_dir/munge/munge.socket
  munged --foreground --force --key-file="$cluster_dir/munge/munge.key" --socket="$socket" \
    --pid-file="$cluster_dir/munge/munged.pid" --seed-file="$cluster_dir/munge/munged.seed" \
    --log-file="$cluster_dir/munged.log" >>"$cluster_dir/munged.out" 2>&1 &
  cluster_pids+=($!)
  if ! cluster_wait_for "[ -S '$socket' ]" 20; then
    echo "cluster: munged did not start" >&2
    cluster_log_tail
    return 1
  fi

  local controller_port node_port
  controller_port=$(cluster_free_port) && node_port=$(cluster_free_port) || {
    echo "cluster: no free loopback port" >&2
    return 1
  }
  while [ "$node_port" = "$controller_port" ]; do node_port=$(cluster_free_port); done
  export SLURM_CONF=$cluster_dir/slurm.conf
  cat >"$SLURM_CONF" <<CONF
ClusterName=kesta-test
SlurmctldHost=localhost
SlurmctldPort=$controller_port
SlurmdPort=$node_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$socket
CredType=cred/munge
StateSaveLocation=$cluster_dir/state
SlurmdSpoolDir=$cluster_dir/spool
SlurmctldPidFile=$cluster_dir/slurmctld.pid
SlurmdPidFile=$cluster_dir/slurmd.pid
SlurmctldLogFile=$cluster_dir/slurmctld.log
SlurmdLogFile=$cluster_dir/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
ReturnToService=2
MailProg=/bin/true
KillWait=5
MinJobAge=600
NodeName=localhost CPUs=$(nproc) RealMemory=1000 State=UNKNOWN
PartitionName=debug Nodes=localhost Default=YES MaxTime=INFINITE State=UP
CONF
  slurmctld -D -c -f "$SLURM_CONF" >>"$cluster_dir/slurmctld.out" 2>&1 &
  cluster_pids+=($!)
  slurmd -D -N localhost -f "$SLURM_CONF" >>"$cluster_dir/slurmd.out" 2>&1 &
  cluster_pids+=($!)
  if ! cluster_wait_for "sinfo -h -N -o '%T' | grep -Eq '^(idle|mixed|allocated)'" 60; then
    echo "cluster: the node did not come up (slurmctld or slurmd failed to start)" >&2
    sinfo -N >&2 || true
    cluster_log_tail
    return 1
  fi
}

cluster_stop() {
  local pid
  for pid in "${cluster_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${cluster_pids[@]}"; do
    # Give each its time to end, then end it for good.
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  cluster_pids=()
}
