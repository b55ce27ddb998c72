// Decoding of the broker platform's row replies (positions, working orders,
// order history) into orders and positions. Pure: bad rows are passed over.
import { isRecord } from '../domain';

export type Layout = readonly string[];
export type Cell = string | number | boolean | null | undefined;
export type RowRecord = Record<string, string | null>;
export type Direction = 'long' | 'short';

export const DEFAULT_COLUMNS: Readonly<{ positions: Layout; orders: Layout }> = Object.freeze({
  positions: Object.freeze([
    'id',
    'tradableInstrumentId',
    'routeId',
    'side',
    'qty',
    'avgPrice',
    'stopLossId',
    'takeProfitId',
    'openDate',
    'unrealizedPl',
    'strategyId',
  ]),
  orders: Object.freeze([
    'id',
    'tradableInstrumentId',
    'routeId',
    'qty',
    'side',
    'type',
    'status',
    'filledQty',
    'avgPrice',
    'price',
    'stopPrice',
    'validity',
    'expireDate',
    'createdDate',
    'lastModified',
    'isOpen',
    'positionId',
    'stopLoss',
    'stopLossType',
    'takeProfit',
    'takeProfitType',
    'strategyId',
  ]),
});

export interface BrokerOrder {
  id: string;
  instrumentId: string;
  side: Direction;
  status: string;
  filledQty: number;
  avgPrice: number | null;
  price: number | null;
  stopPrice: number | null;
  createdMs: number | null;
  modifiedMs: number | null;
  isOpen: boolean | null;
  positionId: string | null;
  stopLoss: number | null;
  stopLossType: string | null;
  takeProfit: number | null;
  takeProfitType: string | null;
}

export interface OpenPosition {
  positionId: string;
  instrumentId: string;
  direction: Direction;
  lots: number;
  entry: number;
  openMs: number;
  stop: number | null;
  takeProfit: number | null;
  unrealizedPl: number | null;
}

export interface ClosedPosition {
  positionId: string;
  instrumentId: string;
  direction: Direction;
  lots: number;
  entry: number;
  exit: number;
  openMs: number;
  closeMs: number;
  stop: number | null;
  takeProfit: number | null;
}

/** The column ids of one layout in the platform configuration, or null when unusable. */
export function columnLayout(config: unknown, key: string): string[] | null {
  if (!isRecord(config) || !isRecord(config.d)) return null;
  const entry = config.d[key];
  if (!isRecord(entry) || !Array.isArray(entry.columns) || entry.columns.length === 0) return null;
  const ids: string[] = [];
  for (const column of entry.columns) {
    if (!isRecord(column) || typeof column.id !== 'string') return null;
    ids.push(column.id);
  }
  return ids;
}

function cellText(cell: unknown): string | null {
  if (cell === null || cell === undefined) return null;
  if (typeof cell === 'string') return cell;
  if (typeof cell === 'number' || typeof cell === 'boolean') return String(cell);
  return JSON.stringify(cell);
}

/** Names the cells of each row by the layout's column ids. */
export function decodeRows(layout: Layout, rows: unknown): RowRecord[] {
  if (!Array.isArray(rows)) return [];
  return rows.map((row) => {
    const cells: unknown[] = Array.isArray(row) ? row : [];
    const record: RowRecord = Object.create(null);
    layout.forEach((id, i) => {
      record[id] = cellText(cells[i]);
    });
    return record;
  });
}

const NUMERAL = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;

export function readNumber(text: string | null | undefined): number | null {
  if (text == null) return null;
  const trimmed = text.trim();
  if (!NUMERAL.test(trimmed)) return null;
  const value = Number(trimmed);
  return Number.isFinite(value) ? value : null;
}

/** An epoch-milliseconds cell that names a representable instant. */
export function readTime(text: string | null | undefined): number | null {
  const ms = readNumber(text);
  return ms != null && !Number.isNaN(new Date(ms).getTime()) ? ms : null;
}

export function readSide(text: string | null | undefined): Direction | null {
  const side = (text ?? '').toLowerCase();
  return side === 'buy' ? 'long' : side === 'sell' ? 'short' : null;
}

function nonEmpty(text: string | null | undefined): string | null {
  return text == null || text === '' ? null : text;
}

function lower(text: string | null | undefined): string | null {
  const value = nonEmpty(text);
  return value == null ? null : value.toLowerCase();
}

export function mapOrders(records: readonly RowRecord[]): BrokerOrder[] {
  const orders: BrokerOrder[] = [];
  for (const r of records) {
    const id = nonEmpty(r.id);
    const side = readSide(r.side);
    if (id == null || side == null) continue;
    orders.push({
      id,
      instrumentId: r.tradableInstrumentId ?? '',
      side,
      status: (r.status ?? '').toLowerCase(),
      filledQty: readNumber(r.filledQty) ?? 0,
      avgPrice: readNumber(r.avgPrice),
      price: readNumber(r.price),
      stopPrice: readNumber(r.stopPrice),
      createdMs: readTime(r.createdDate),
      modifiedMs: readTime(r.lastModified),
      isOpen: r.isOpen == null ? null : r.isOpen === 'true',
      positionId: nonEmpty(r.positionId),
      stopLoss: readNumber(r.stopLoss),
      stopLossType: lower(r.stopLossType),
      takeProfit: readNumber(r.takeProfit),
      takeProfitType: lower(r.takeProfitType),
    });
  }
  return orders;
}

/**
 * A stop or target price when it is absolute and on the protective side of
 * the entry; none otherwise (a trailed stop at or past the entry has no R).
 */
export function protectiveLevel(
  price: number | null | undefined,
  type: string | null | undefined,
  direction: Direction,
  entry: number,
  kind: 'stop' | 'target',
): number | null {
  if (price == null || !(price > 0)) return null;
  if (type != null && type !== '' && type.toLowerCase() !== 'absolute') return null;
  const below = price < entry;
  const above = price > entry;
  const wantBelow = (kind === 'stop') === (direction === 'long');
  return (wantBelow ? below : above) ? price : null;
}

export function openPositions(records: readonly RowRecord[], workingOrders: readonly BrokerOrder[]): OpenPosition[] {
  const byId = new Map(workingOrders.map((o) => [o.id, o] as const));
  const positions: OpenPosition[] = [];
  for (const r of records) {
    const positionId = nonEmpty(r.id);
    const direction = readSide(r.side);
    const entry = readNumber(r.avgPrice);
    const lots = readNumber(r.qty);
    const openMs = readTime(r.openDate);
    if (positionId == null || direction == null || entry == null || !lots || openMs == null) continue;

    const stopOrder = nonEmpty(r.stopLossId) != null ? byId.get(r.stopLossId!) : undefined;
    const targetOrder = nonEmpty(r.takeProfitId) != null ? byId.get(r.takeProfitId!) : undefined;
    const stop = stopOrder
      ? protectiveLevel(stopOrder.stopPrice ?? stopOrder.price, null, direction, entry, 'stop')
      : null;
    const takeProfit = targetOrder
      ? protectiveLevel(targetOrder.price ?? targetOrder.stopPrice, null, direction, entry, 'target')
      : null;

    positions.push({
      positionId,
      instrumentId: r.tradableInstrumentId ?? '',
      direction,
      lots,
      entry,
      openMs,
      stop,
      takeProfit,
      unrealizedPl: readNumber(r.unrealizedPl),
    });
  }
  return positions;
}

const QTY_TOLERANCE = 0.000000001;

function orderTime(order: BrokerOrder): number {
  return order.modifiedMs ?? order.createdMs ?? 0;
}

function weightedAverage(orders: readonly BrokerOrder[]): number {
  let qty = 0;
  let value = 0;
  for (const o of orders) {
    qty += o.filledQty;
    value += o.filledQty * (o.avgPrice as number);
  }
  return value / qty;
}

/**
 * One closed position per position id whose history shows it fully closed:
 * scaling in averages the entry, partial closes average the exit.
 */
export function closedPositions(history: readonly BrokerOrder[]): ClosedPosition[] {
  const groups = new Map<string, BrokerOrder[]>();
  for (const o of history) {
    if (o.status !== 'filled' || o.positionId == null || !(o.filledQty > 0) || o.avgPrice == null) continue;
    const group = groups.get(o.positionId);
    if (group) group.push(o);
    else groups.set(o.positionId, [o]);
  }

  const closed: ClosedPosition[] = [];
  for (const [positionId, unsorted] of groups) {
    // Array.prototype.sort is stable, so equal times keep their order.
    const orders = [...unsorted].sort((a, b) => orderTime(a) - orderTime(b));
    const opening = orders.find((o) => o.isOpen === true) ?? orders[0];
    const direction = opening.side;
    const same = orders.filter((o) => o.side === direction);
    const opposite = orders.filter((o) => o.side !== direction);
    const sameQty = same.reduce((sum, o) => sum + o.filledQty, 0);
    const oppositeQty = opposite.reduce((sum, o) => sum + o.filledQty, 0);
    if (opposite.length === 0 || oppositeQty + QTY_TOLERANCE < sameQty) continue;

    const entry = weightedAverage(same);
    const exit = weightedAverage(opposite);
    if (!Number.isFinite(entry) || !Number.isFinite(exit)) continue;
    closed.push({
      positionId,
      instrumentId: opening.instrumentId,
      direction,
      lots: Math.round(sameQty * 1e8) / 1e8,
      entry,
      exit,
      openMs: orderTime(same[0]),
      closeMs: orderTime(opposite[opposite.length - 1]),
      stop: protectiveLevel(opening.stopLoss, opening.stopLossType, direction, entry, 'stop'),
      takeProfit: protectiveLevel(opening.takeProfit, opening.takeProfitType, direction, entry, 'target'),
    });
  }
  return closed.sort((a, b) => a.closeMs - b.closeMs);
}
