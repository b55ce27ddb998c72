#!/usr/bin/env bash
# Run under scripts/with-postgres.sh: the migrations, applied in order to an empty
# database, give exactly what cloud/schema.sql defines, and applying them again changes nothing.
set -euo pipefail
export PGOPTIONS='-c client_min_messages=warning'
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n1)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for db in migrated reference; do
  psql -X -q -c "drop database if exists $db" -c "create database $db" >/dev/null
  psql -X -q -v ON_ERROR_STOP=1 -d "$db" -f "$here/interface/cloud-tests/stand-in.sql" >/dev/null
done
psql -X -q -v ON_ERROR_STOP=1 -d reference -f "$here/cloud/schema.sql" >/dev/null

snapshot() {  # the database's definition and the rows the schema inserts, without the migration record
  "$bin/pg_dump" -d "$1" --schema-only --no-owner --exclude-table=public.schema_migrations |
    grep -v -e '^--' -e '^$' -e '^\\restrict ' -e '^\\unrestrict '
  "$bin/pg_dump" -d "$1" --data-only --table=storage.buckets --inserts | grep '^INSERT'
}

"$here/cloud/migrate.sh" -d migrated >/dev/null
snapshot migrated >"$work/migrated"
snapshot reference >"$work/reference"
if ! diff -u "$work/reference" "$work/migrated"; then
  echo "FAIL: the migrations do not give the schema that cloud/schema.sql defines" >&2
  exit 1
fi

out="$("$here/cloud/migrate.sh" -d migrated)"
if [ -n "$out" ]; then
  echo "FAIL: a second run applied again: $out" >&2
  exit 1
fi
snapshot migrated >"$work/again"
if ! diff -u "$work/migrated" "$work/again"; then
  echo "FAIL: a second run changed the database" >&2
  exit 1
fi
count="$(psql -X -At -d migrated -c 'select count(*) from public.schema_migrations')"
echo "migrations: $count applied, definition equal to cloud/schema.sql, second run changed nothing"
echo "1 passed, 0 failed"
