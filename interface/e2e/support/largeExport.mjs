// A large trade-history export for the import preview's tests and bench: MetaTrader-style
// semicolons and decimal commas, with the statuses spread through it at known lines.
// `counts` says how many rows of each status the preview must show (against a journal that
// knows XAUUSD and none of the file's trades) and at which lines.

/**
 * A MetaTrader-style export of `rows` rows (line n of the file is row n - 2): gold trades, a balance row every 500 rows,
 * a symbol the journal lacks every 150 rows, and a row repeated every 1,000.
 */
export function largeExport(rows = 5000) {
  const pad = (n) => String(n).padStart(2, '0');
  const at = (ms) => {
    const d = new Date(ms);
    return `${pad(d.getUTCDate())}.${pad(d.getUTCMonth() + 1)}.${d.getUTCFullYear()} ${pad(d.getUTCHours())}:${pad(d.getUTCMinutes())}:00`;
  };
  const lines = ['Time;Position;Symbol;Type;Volume;Price;S / L;T / P;Time;Price;Commission;Swap;Profit'];
  const counts = { ok: 0, duplicate: 0, skipped: 0, error: 0, lines: { duplicate: [], skipped: [], error: [] } };
  let previous = '';
  for (let i = 0; i < rows; i++) {
    const line = i + 2;
    const open = Date.UTC(2023, 0, 2) + i * 3_600_000;
    let text;
    if (i % 500 === 3) {
      text = `${at(open)};;;balance;;;;;;;;;100,00`;
      counts.skipped += 1;
      counts.lines.skipped.push(line);
    } else if (i % 1000 === 999) {
      text = previous;
      counts.duplicate += 1;
      counts.lines.duplicate.push(line);
    } else {
      const unknown = i % 150 === 7;
      const side = i % 2 === 0 ? 'buy' : 'sell';
      const entry = 2000 + (i % 40);
      const exit = entry + (i % 5) - 2;
      const profit = ((side === 'buy' ? 1 : -1) * (exit - entry) * 10).toFixed(2).replace('.', ',');
      text = [
        at(open),
        60_000 + i,
        unknown ? 'BTCUSD' : 'XAUUSD',
        side,
        '0,10',
        `${entry},00`,
        '0',
        '0',
        at(open + 1_800_000),
        `${exit},00`,
        '-0,70',
        '0,00',
        profit,
      ].join(';');
      if (unknown) {
        counts.error += 1;
        counts.lines.error.push(line);
      } else {
        counts.ok += 1;
        previous = text;
      }
    }
    lines.push(text);
  }
  return { text: lines.join('\r\n') + '\r\n', counts };
}
