#!/usr/bin/env bash
# Runs one interface benchmark (or all of them) and prints its figures.
#   bench/run-interface.sh [bench/interface/<name>.ts ...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
files=()
for f in "$@"; do files+=("$(realpath "$f")"); done
if [ ${#files[@]} -eq 0 ]; then files=("$here"/bench/interface/*.ts); fi
# The benches' own tools (PapaParse to compare the import reader with) live in
# bench/node_modules, apart from the program's dependencies. Installed when
# missing or older than the lock file.
if [ ! -f "$here/bench/node_modules/.package-lock.json" ] ||
  [ "$here/bench/package-lock.json" -nt "$here/bench/node_modules/.package-lock.json" ]; then
  npm ci --prefix "$here/bench" --no-audit --no-fund
fi
cd "$here/interface"
for f in "${files[@]}"; do
  echo "== $(basename "$f")"
  # The shared config gives the "@/" import alias and the JSX runtime that page modules need.
  npx vite-node --config vitest.config.ts "$f"
done
