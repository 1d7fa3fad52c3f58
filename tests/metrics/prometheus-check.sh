#!/usr/bin/env bash
# kestrel-cli's metrics read by the real engine: promtool checks the output of every machine
# file; then node_exporter's textfile collector serves the demo machine's kestrel.prom,
# Prometheus scrapes it every second, and each demo drive's temperature and remaining life,
# asked through Prometheus' HTTP API, must equal what `kestrel-cli report` (JSON) read.
# Everything listens on 127.0.0.1 only; every wait is bounded; the servers are stopped on
# every way out. Usage: prometheus-check.sh KESTREL_CLI
set -euo pipefail
cli=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
machines=$here/../../machines
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

status=0
for machine in "$machines"/*.json; do
  name=$(basename "$machine" .json)
  if ! "$cli" --machine "$machine" metrics >"$work/$name.prom"; then
    echo "FAIL metrics on $name: exit code"
    status=1
  elif ! problems=$(promtool check metrics <"$work/$name.prom" 2>&1); then
    echo "FAIL promtool check metrics on $name:"
    echo "$problems"
    status=1
  else
    echo "ok   promtool check metrics: $name ($(grep -c '^kestrel_' "$work/$name.prom") samples)"
  fi
done

# A free port for each server, chosen by the system.
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
exporter_port=$(free_port)
prometheus_port=$(free_port)

mkdir -p "$work/textfile" "$work/tsdb"
"$cli" metrics --textfile "$work/textfile"
"$cli" report "$work/report.json" >/dev/null

prometheus-node-exporter --web.listen-address="127.0.0.1:$exporter_port" \
  --collector.disable-defaults --collector.textfile \
  --collector.textfile.directory="$work/textfile" >"$work/exporter.log" 2>&1 &
pids+=($!)
cat >"$work/prometheus.yml" <<EOF
global:
  scrape_interval: 1s
  evaluation_interval: 1s
scrape_configs:
  - job_name: kestrel
    static_configs:
      - targets: ["127.0.0.1:$exporter_port"]
EOF
promtool check config "$work/prometheus.yml" >/dev/null
prometheus --config.file="$work/prometheus.yml" --storage.tsdb.path="$work/tsdb" \
  --web.listen-address="127.0.0.1:$prometheus_port" >"$work/prometheus.log" 2>&1 &
pids+=($!)

if ! python3 "$here/compare_prometheus.py" --report "$work/report.json" \
    --prometheus "http://127.0.0.1:$prometheus_port" --textfile "$work/textfile/kestrel.prom" \
    --timeout 30; then
  status=1
  echo "--- node_exporter log"; tail -20 "$work/exporter.log"
  echo "--- Prometheus log"; tail -20 "$work/prometheus.log"
fi
exit $status
