'use client';
// The library entries a trade used, each with the win rate of every trade linked to it.
import Link from 'next/link';
import { useMemo, useState } from 'react';
import { summarizeTrades, type LibraryEntry, type Trade } from '@/domain';
import { useData } from '@/storage/DataProvider';
import { errorMessage } from '@/storage/errors';
import { useToast } from '@/frame/toast';
import { Icon } from '@/kit';
import { useJournalActions } from '@/frame/journalActions';

export function TradeLibraryLinks({ t }: { t: Trade }) {
  const { data } = useData();
  const actions = useJournalActions();
  const toast = useToast();
  const [busy, setBusy] = useState(false);

  const { linked, free } = useMemo(() => {
    const entriesById = new Map(data.entries.map((e) => [e.id, e]));
    const linkedList: LibraryEntry[] = [];
    const seen = new Set<string>();
    for (const link of data.tradeLinks) {
      if (link.trade_id !== t.id || seen.has(link.entry_id)) continue;
      const entry = entriesById.get(link.entry_id);
      if (!entry) continue;
      seen.add(entry.id);
      linkedList.push(entry);
    }
    return { linked: linkedList, free: data.entries.filter((e) => !seen.has(e.id)) };
  }, [data.entries, data.tradeLinks, t.id]);

  // Win rate of each linked entry over all its linked trades, in any account.
  const rates = useMemo(() => {
    const tradesById = new Map(data.trades.map((x) => [x.id, x]));
    const out = new Map<string, { winRate: number | null; closed: number }>();
    for (const entry of linked) {
      const trades = data.tradeLinks
        .filter((l) => l.entry_id === entry.id)
        .map((l) => tradesById.get(l.trade_id))
        .filter((x): x is Trade => x !== undefined);
      const stats = summarizeTrades(trades);
      out.set(entry.id, { winRate: stats.winRate, closed: stats.total });
    }
    return out;
  }, [linked, data.tradeLinks, data.trades]);

  const categoryName = (id: string | null) => data.categories.find((c) => c.id === id)?.name ?? 'Uncategorized';

  const run = async (write: () => Promise<void>) => {
    setBusy(true);
    try {
      await write();
    } catch (failure) {
      toast(errorMessage(failure), 'err');
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="panel flex flex-col gap-space-md">
      <div className="flex items-center justify-between gap-space-md">
        <div className="flex items-center gap-2">
          <Icon name="school" size={18} className="text-primary glow-y" />
          <h3 className="font-headline-md text-headline-md">Concepts used in this setup</h3>
        </div>
        <Link href="/library/" className="flex items-center font-mono text-[11px] text-primary hover:underline">
          Library
          <Icon name="chevron_right" size={14} />
        </Link>
      </div>
      {linked.length === 0 ? (
        <p className="text-outline">No library entries linked yet.</p>
      ) : (
        <ul className="grid grid-cols-1 sm:grid-cols-2 gap-space-sm" aria-label="Linked library entries">
          {linked.map((entry) => {
            const rate = rates.get(entry.id);
            return (
              <li
                key={entry.id}
                className="group relative flex flex-col gap-1 p-space-md bg-black/30 cut-sm shadow-[inset_0_0_0_1px_#2a2a35]"
              >
                <div className="flex items-center justify-between gap-space-sm">
                  <span className="eyebrow truncate">{categoryName(entry.category_id)}</span>
                  {rate && rate.closed > 0 && rate.winRate !== null && (
                    <span
                      className="font-mono text-[11px] font-bold text-secondary"
                      title={`From ${rate.closed} linked trades`}
                    >
                      {`${(rate.winRate * 100).toFixed(1)}% WR`}
                    </span>
                  )}
                </div>
                <Link
                  href={`/library/?entry=${encodeURIComponent(entry.id)}`}
                  className="font-bold hover:text-primary truncate"
                >
                  {entry.title}
                </Link>
                {entry.tags && entry.tags.length > 0 && (
                  <div className="flex flex-wrap gap-1">
                    {entry.tags.map((tag) => (
                      <span key={tag} className="chip px-1 text-[10px] bg-white/5 text-outline">{`#${tag}`}</span>
                    ))}
                  </div>
                )}
                <button
                  type="button"
                  aria-label={`Unlink ${entry.title}`}
                  disabled={busy}
                  className="absolute bottom-2 right-2 flex items-center gap-1 font-mono text-[11px] text-outline hover:text-tertiary-container opacity-0 group-hover:opacity-100 focus-visible:opacity-100"
                  onClick={() => run(() => actions.unlinkTrade(t.id, entry.id))}
                >
                  <Icon name="link_off" size={14} />
                  Unlink
                </button>
              </li>
            );
          })}
        </ul>
      )}
      {free.length > 0 && (
        <select
          className="field"
          aria-label="Link a library entry"
          value=""
          disabled={busy}
          onChange={(e) => {
            const entryId = e.target.value;
            if (entryId) void run(() => actions.linkTrade(t.id, entryId));
          }}
        >
          <option value="">+ Link a library entry...</option>
          {free.map((entry) => (
            <option key={entry.id} value={entry.id}>
              {entry.title}
            </option>
          ))}
        </select>
      )}
    </div>
  );
}
