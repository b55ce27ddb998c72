#!/usr/bin/env bash
# Brings a cloud project's database up to date: applies each numbered migration in
# cloud/migrations that the database has not recorded yet, in order, each in one
# transaction together with its record in public.schema_migrations.
#   cloud/migrate.sh            (connects through psql's PG* environment settings)
#   cloud/migrate.sh <psql connection string>
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
conn=("$@")
run_psql() { psql -X -q -v ON_ERROR_STOP=1 "${conn[@]}" "$@"; }

run_psql -c "set client_min_messages = warning" -c "create table if not exists public.schema_migrations (
  version integer primary key,
  name text not null,
  applied_at timestamptz not null default now())"

applied="$(run_psql -At -c 'select version from public.schema_migrations order by version')"
for file in "$here"/migrations/[0-9][0-9][0-9][0-9]_*.sql; do
  name="$(basename "$file" .sql)"
  version=$((10#${name%%_*}))
  if grep -qx "$version" <<<"$applied"; then continue; fi
  echo "applying $name"
  run_psql --single-transaction -f "$file" \
    -c "insert into public.schema_migrations(version, name) values ($version, '$name')" >/dev/null
done
