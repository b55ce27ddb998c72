-- Migration 1: the first cloud schema (tables, derivations, locks, cascades and row ownership).
-- Runs on a Supabase project (its `auth` and `storage` schemas and the roles
-- `anon` and `authenticated` exist there); the test set-up creates stand-ins first.
-- Safe to run again: every object is created if missing or replaced.
-- Record ids are texts: new rows get a UUID, and a journal restored from this
-- computer keeps its own ids, whatever form the device that made them gave them.

set client_min_messages = warning;
create extension if not exists pgcrypto;

-- ---------------------------------------------------------------- accounts
create table if not exists public.accounts (
  id text primary key default gen_random_uuid()::text,
  user_id uuid not null default auth.uid() references auth.users(id) on delete cascade,
  name text not null default '',
  type text not null default 'prop',
  broker text,
  currency text not null default 'USD',
  is_cent_account boolean not null default false,
  starting_balance double precision not null default 10000,
  daily_dd_pct double precision not null default 4,
  max_dd_pct double precision not null default 7,
  max_dd_type text not null default 'trailing',
  trailing_basis text not null default 'realtime',
  trailing_locks_at_start boolean not null default true,
  best_day_pct double precision,
  consistency_basis text not null default 'total_profit',
  min_valid_days double precision not null default 0,
  min_valid_day_profit_pct double precision not null default 0,
  daily_dd_basis text not null default 'day_start',
  profit_target_pct double precision,
  day_reset_time time not null default '00:00',
  day_reset_tz text not null default 'UTC',
  max_trades_per_day double precision not null default 3,
  stop_after_losses double precision,
  stop_after_wins double precision,
  peak_equity_usd double precision,
  breakeven_threshold_usd double precision not null default 0.5,
  risk_per_trade_usd double precision not null default 15,
  leverage double precision not null default 100,
  is_demo boolean not null default false,
  prior_best_day_usd double precision,
  prior_profit_usd double precision,
  prior_valid_days double precision,
  firm text,
  program text,
  phase text not null default 'funded',
  max_lot double precision,
  extra_rules text,
  archived boolean not null default false,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

-- ------------------------------------------------------------- instruments
create table if not exists public.instruments (
  id text primary key default gen_random_uuid()::text,
  user_id uuid not null default auth.uid() references auth.users(id) on delete cascade,
  symbol text not null,
  contract_size double precision not null,
  lot_step double precision not null,
  min_lot double precision not null,
  value_per_unit_per_lot double precision not null,
  typical_spread double precision not null default 0,
  pip_size double precision not null,
  price_decimals double precision not null,
  distance_unit text not null default 'usd',
  constraint instruments_user_id_symbol_key unique (user_id, symbol)
);

-- ------------------------------------------------------------------ trades
create table if not exists public.trades (
  id text primary key default gen_random_uuid()::text,
  user_id uuid not null default auth.uid() references auth.users(id) on delete cascade,
  account_id text not null references public.accounts(id) on delete cascade,
  instrument_id text not null,
  direction text not null,
  status text not null default 'open',
  open_time timestamptz not null,
  close_time timestamptz,
  entry double precision not null,
  stop double precision,
  take_profit double precision,
  exit double precision,
  lots double precision not null,
  fees double precision not null default 0,
  pnl_usd double precision,
  r_multiple double precision,
  result text,
  session text,
  h1_bias text,
  had_sweep boolean,
  setup text not null default 'General',
  entry_reason text not null,
  checklist jsonb,
  reflection text,
  followed_rules boolean,
  mistake_tags jsonb not null default '[]'::jsonb,
  rule_break_notes text,
  notes text,
  peak_floating_profit_usd double precision,
  current_floating_pnl_usd double precision,
  max_adverse_price double precision,
  max_favorable_price double precision,
  source text not null default 'manual',
  needs_reflection boolean not null default false,
  reason_pending boolean not null default false,
  external_id text,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  -- No deletion of an instrument that trades still use.
  constraint trades_instrument_id_fkey foreign key (instrument_id)
    references public.instruments(id) on delete no action,
  -- The stop sits below the entry for a long and above it for a short.
  constraint trades_stop_side check (
    stop is null or (direction = 'long' and stop < entry) or (direction <> 'long' and stop > entry)),
  -- A closed trade carries its exit, P&L and close time, and its log unless it still waits for it.
  constraint trades_check check (
    status = 'open' or (
      exit is not null and pnl_usd is not null and close_time is not null
      and close_time >= open_time
      and (needs_reflection or (coalesce(btrim(reflection), '') <> '' and followed_rules is not null)))),
  constraint trades_external_uq unique (account_id, external_id)
);
create index if not exists trades_account_idx on public.trades(account_id);
create index if not exists trades_instrument_idx on public.trades(instrument_id);

-- ------------------------------------------------------------- daily notes
create table if not exists public.daily_notes (
  id text primary key default gen_random_uuid()::text,
  user_id uuid not null default auth.uid() references auth.users(id) on delete cascade,
  account_id text not null references public.accounts(id) on delete cascade,
  trading_day text not null,
  pre_session_plan text,
  post_session_review text,
  updated_at timestamptz not null default now(),
  constraint daily_notes_account_day_key unique (account_id, trading_day)
);

-- ----------------------------------------------------------------- payouts
create table if not exists public.payouts (
  id text primary key default gen_random_uuid()::text,
  user_id uuid not null default auth.uid() references auth.users(id) on delete cascade,
  account_id text not null references public.accounts(id) on delete cascade,
  date text not null,
  amount double precision not null,
  notes text,
  created_at timestamptz not null default now()
);

-- ----------------------------------------------------------------- library
create table if not exists public.library_categories (
  id text primary key default gen_random_uuid()::text,
  user_id uuid not null default auth.uid() references auth.users(id) on delete cascade,
  name text not null,
  sort_order double precision not null default 1
);

create table if not exists public.library_entries (
  id text primary key default gen_random_uuid()::text,
  user_id uuid not null default auth.uid() references auth.users(id) on delete cascade,
  title text not null,
  category_id text references public.library_categories(id) on delete set null,
  tags jsonb not null default '[]'::jsonb,
  body_md text not null default '',
  pinned boolean not null default false,
  qr_tab text not null default 'quillary',
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

create table if not exists public.library_links (
  id text primary key default gen_random_uuid()::text,
  user_id uuid not null default auth.uid() references auth.users(id) on delete cascade,
  entry_id text references public.library_entries(id) on delete set null,
  url text not null check (url ~* '^https?://'),
  title text,
  type text not null default 'article',
  status text not null default 'to read',
  note text,
  created_at timestamptz not null default now()
);

create table if not exists public.trade_library_links (
  user_id uuid not null default auth.uid() references auth.users(id) on delete cascade,
  trade_id text not null references public.trades(id) on delete cascade,
  entry_id text not null references public.library_entries(id) on delete cascade,
  primary key (trade_id, entry_id)
);

create table if not exists public.trade_screenshots (
  id text primary key default gen_random_uuid()::text,
  user_id uuid not null default auth.uid() references auth.users(id) on delete cascade,
  trade_id text not null references public.trades(id) on delete cascade,
  path text not null,
  stage text not null default 'other',
  caption text,
  created_at timestamptz not null default now()
);

-- ---------------------------------------------------------------- settings
create table if not exists public.user_settings (
  user_id uuid primary key default auth.uid() references auth.users(id) on delete cascade,
  session_windows jsonb,
  active_account_id text,
  display_tz text,
  checklist_items jsonb,
  setups jsonb,
  mistake_tags jsonb,
  dashboard_layouts jsonb
);

-- --------------------------------------------------- derivations and locks
-- A trade's result and R multiple are derived from its figures, never entered.
create or replace function public.trade_derive() returns trigger
language plpgsql set search_path = public as $$
declare
  threshold double precision;
  risk double precision;
begin
  select abs(coalesce(a.breakeven_threshold_usd, 0.5)) into threshold
    from public.accounts a where a.id = new.account_id;
  threshold := coalesce(threshold, 0.5);
  if new.pnl_usd is null or new.pnl_usd = 'NaN'::double precision then
    new.result := null;
  elsif abs(new.pnl_usd) <= threshold then
    new.result := 'breakeven';
  elsif new.pnl_usd > 0 then
    new.result := 'win';
  else
    new.result := 'loss';
  end if;
  risk := abs(new.entry - new.stop);
  if new.exit is null or new.stop is null or risk is null or risk = 0 then
    new.r_multiple := null;
  elsif new.direction = 'long' then
    new.r_multiple := (new.exit - new.entry) / risk + 0.0;
  else
    new.r_multiple := (new.entry - new.exit) / risk + 0.0;
  end if;
  return new;
end $$;

-- The entry reason and checklist are fixed once the trade is opened, unless still pending.
create or replace function public.trade_lock() returns trigger
language plpgsql set search_path = public as $$
begin
  if not old.reason_pending and (new.entry_reason is distinct from old.entry_reason
                                 or new.checklist is distinct from old.checklist) then
    raise exception 'entry_reason is locked after the trade is opened';
  end if;
  -- A re-derivation after an account change is not a change of the trade itself.
  if coalesce(current_setting('quill.rederive', true), '') <> 'on' then
    new.updated_at := now();
  end if;
  return new;
end $$;

create or replace function public.account_touch() returns trigger
language plpgsql set search_path = public as $$
begin
  new.updated_at := now();
  return new;
end $$;

-- A change of an account's breakeven threshold re-derives its trades' results.
create or replace function public.account_rederive() returns trigger
language plpgsql set search_path = public as $$
begin
  if new.breakeven_threshold_usd is distinct from old.breakeven_threshold_usd then
    perform set_config('quill.rederive', 'on', true);
    update public.trades set result = result where account_id = new.id;
    perform set_config('quill.rederive', '', true);
  end if;
  return null;
end $$;

drop trigger if exists trades_derive on public.trades;
create trigger trades_derive before insert or update on public.trades
  for each row execute function public.trade_derive();
drop trigger if exists trades_lock on public.trades;
create trigger trades_lock before update on public.trades
  for each row execute function public.trade_lock();
drop trigger if exists accounts_touch on public.accounts;
create trigger accounts_touch before update on public.accounts
  for each row execute function public.account_touch();
-- Library entries are listed by their last change, and a daily note shows when it
-- was last written, so an update moves `updated_at` like an insert sets it.
create or replace function public.touch_updated_at() returns trigger
language plpgsql set search_path = public as $$
begin
  new.updated_at := now();
  return new;
end $$;
drop trigger if exists library_entries_touch on public.library_entries;
create trigger library_entries_touch before update on public.library_entries
  for each row execute function public.touch_updated_at();
drop trigger if exists daily_notes_touch on public.daily_notes;
create trigger daily_notes_touch before update on public.daily_notes
  for each row execute function public.touch_updated_at();
drop trigger if exists accounts_rederive on public.accounts;
create trigger accounts_rederive after update on public.accounts
  for each row execute function public.account_rederive();

-- ------------------------------------------------------------- ownership
-- Every row is readable and writable by its owner only.
do $$
declare t text;
begin
  foreach t in array array['accounts','instruments','trades','daily_notes','payouts',
                           'library_categories','library_entries','library_links',
                           'trade_library_links','trade_screenshots','user_settings'] loop
    execute format('alter table public.%I enable row level security', t);
    execute format('drop policy if exists owner_all on public.%I', t);
    execute format('create policy owner_all on public.%I for all to authenticated '
                   'using (user_id = auth.uid()) with check (user_id = auth.uid())', t);
    execute format('grant select, insert, update, delete on public.%I to authenticated', t);
    execute format('revoke all on public.%I from anon', t);
  end loop;
end $$;

-- A trade may only point at the owner's own account and instrument; foreign keys
-- alone would let a guessed id of someone else's row be referenced.
create or replace function public.trade_owner_refs() returns trigger
language plpgsql security definer set search_path = public as $$
begin
  if not exists (select 1 from public.accounts where id = new.account_id and user_id = new.user_id)
     or not exists (select 1 from public.instruments where id = new.instrument_id and user_id = new.user_id) then
    raise exception 'trade refers to an account or instrument that is not yours';
  end if;
  return new;
end $$;
drop trigger if exists trades_owner_refs on public.trades;
create trigger trades_owner_refs before insert or update on public.trades
  for each row execute function public.trade_owner_refs();

-- The same for every other reference between journal rows: a note, payout, entry,
-- link, trade link or screenshot may only point at rows of its own owner.
-- Arguments: pairs of (column, referenced table).
create or replace function public.owner_refs() returns trigger
language plpgsql security definer set search_path = public as $$
declare
  i int := 0;
  ref text;
  owned boolean;
begin
  while i < tg_nargs loop
    ref := to_jsonb(new) ->> tg_argv[i];
    if ref is not null then
      execute format('select exists (select 1 from public.%I where id = $1 and user_id = $2)', tg_argv[i + 1])
        into owned using ref, new.user_id;
      if not owned then
        raise exception '% refers to a % row that is not yours', tg_table_name, tg_argv[i + 1];
      end if;
    end if;
    i := i + 2;
  end loop;
  return new;
end $$;
drop trigger if exists daily_notes_owner_refs on public.daily_notes;
create trigger daily_notes_owner_refs before insert or update on public.daily_notes
  for each row execute function public.owner_refs('account_id', 'accounts');
drop trigger if exists payouts_owner_refs on public.payouts;
create trigger payouts_owner_refs before insert or update on public.payouts
  for each row execute function public.owner_refs('account_id', 'accounts');
drop trigger if exists library_entries_owner_refs on public.library_entries;
create trigger library_entries_owner_refs before insert or update on public.library_entries
  for each row execute function public.owner_refs('category_id', 'library_categories');
drop trigger if exists library_links_owner_refs on public.library_links;
create trigger library_links_owner_refs before insert or update on public.library_links
  for each row execute function public.owner_refs('entry_id', 'library_entries');
drop trigger if exists trade_library_links_owner_refs on public.trade_library_links;
create trigger trade_library_links_owner_refs before insert or update on public.trade_library_links
  for each row execute function public.owner_refs('trade_id', 'trades', 'entry_id', 'library_entries');
drop trigger if exists trade_screenshots_owner_refs on public.trade_screenshots;
create trigger trade_screenshots_owner_refs before insert or update on public.trade_screenshots
  for each row execute function public.owner_refs('trade_id', 'trades');

-- ----------------------------------------------------- seed_user_defaults
-- Prepares a new user's journal once: the settings row, the two starter
-- instruments, the library categories and the pinned template entry.
create or replace function public.seed_user_defaults() returns void
language plpgsql security invoker set search_path = public as $$
declare
  uid uuid := auth.uid();
  last_category text;
begin
  if uid is null then
    raise exception 'Not signed in';
  end if;
  insert into public.user_settings(user_id) values (uid) on conflict (user_id) do nothing;
  if not found then
    return;  -- prepared before
  end if;
  insert into public.instruments(user_id, symbol, contract_size, lot_step, min_lot,
                                 value_per_unit_per_lot, typical_spread, pip_size,
                                 price_decimals, distance_unit)
  values (uid, 'XAUUSD', 100, 0.01, 0.01, 100, 0.2, 0.1, 2, 'usd'),
         (uid, 'EURUSD', 100000, 0.01, 0.01, 100000, 0.00008, 0.0001, 5, 'pips')
  on conflict (user_id, symbol) do nothing;
  insert into public.library_categories(user_id, name, sort_order)
  select uid, c.name, c.ord from unnest(array['Chart reading','Market structure',
    'FVG / imbalances','Liquidity','Risk','Psychology','Prop firm rules'])
    with ordinality as c(name, ord);
  select id into last_category from public.library_categories
    where user_id = uid and name = 'Prop firm rules' order by sort_order desc limit 1;
  insert into public.library_entries(user_id, title, category_id, tags, body_md, pinned, qr_tab)
  values (uid, 'My Quillary', last_category, '["rules"]'::jsonb,
    E'# My Quillary\n\n## BOS definition\n_What counts as a break of structure (body close? wick? which swing)?_\n\n'
    '## FVG definition\n_Which 3-candle gap qualifies, minimum size, which timeframe?_\n\n'
    '## Entry point\n_Where exactly do I enter (FVG edge, 50%, limit vs market)?_\n\n'
    '## Stop placement\n_Where does the stop go, and the buffer?_\n\n'
    '## TP\n_Fixed R, liquidity target, partials?_\n\n'
    '## Filters\n- **H1 bias:** _must the entry align with H1?_\n'
    '- **Session windows:** _which hours (Bucharest time) do I trade?_\n'
    '- **Sweep required:** y / n\n',
    true, 'quillary');
end $$;
revoke all on function public.seed_user_defaults() from public, anon;
grant execute on function public.seed_user_defaults() to authenticated;

-- ----------------------------------------------------------------- storage
-- Two private buckets; an object's first path segment is its owner's id.
insert into storage.buckets(id, name, public) values
  ('screenshots', 'screenshots', false), ('library', 'library', false)
on conflict (id) do nothing;

do $$
declare b text;
begin
  foreach b in array array['screenshots','library'] loop
    execute format('drop policy if exists %I on storage.objects', b || '_owner');
    execute format('create policy %I on storage.objects for all to authenticated '
                   'using (bucket_id = %L and (storage.foldername(name))[1] = auth.uid()::text) '
                   'with check (bucket_id = %L and (storage.foldername(name))[1] = auth.uid()::text)',
                   b || '_owner', b, b);
  end loop;
end $$;
