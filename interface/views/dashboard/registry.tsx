'use client';
import type { ReactNode } from 'react';
import type { Account, AccountStatus, Trade, WidgetId } from '@/domain';
import { EquityPanel } from './EquityPanel';
import { GateWidget } from './GateWidget';
import { WIDGETS, type WidgetMeta } from './layout';
import { OpenPositionsWidget } from './OpenPositionsWidget';
import {
  ConsistencyWidget,
  DailyLossWidget,
  DrawdownWidget,
  FirmRulesWidget,
  ProfitCeilingWidget,
  ProfitTargetWidget,
  QuickStatsWidget,
  ValidDaysWidget,
} from './RuleCards';

export interface DashboardWidgetProps {
  acc: Account;
  m: AccountStatus;
  trades: readonly Trade[];
}

export interface WidgetEntry extends WidgetMeta {
  render: (props: DashboardWidgetProps) => ReactNode;
}

const RENDERERS: Record<WidgetId, WidgetEntry['render']> = {
  gate: ({ acc, m }) => <GateWidget acc={acc} m={m} />,
  positions: ({ acc, trades }) => <OpenPositionsWidget acc={acc} trades={trades} />,
  target: ({ acc, m }) => <ProfitTargetWidget acc={acc} m={m} />,
  drawdown: ({ acc, m }) => <DrawdownWidget acc={acc} m={m} />,
  daily_loss: ({ acc, m }) => <DailyLossWidget acc={acc} m={m} />,
  consistency: ({ acc, m }) => <ConsistencyWidget acc={acc} m={m} />,
  ceiling: ({ acc, m }) => <ProfitCeilingWidget acc={acc} m={m} />,
  valid_days: ({ acc, m }) => <ValidDaysWidget acc={acc} m={m} />,
  firm_rules: ({ acc }) => <FirmRulesWidget acc={acc} />,
  stats: ({ acc, m }) => <QuickStatsWidget acc={acc} m={m} />,
  equity: ({ acc }) => <EquityPanel active={acc} />,
};

/** The eleven widgets in registry order, each with what it draws. */
export const WidgetRegistry: readonly WidgetEntry[] = WIDGETS.map((meta) => ({ ...meta, render: RENDERERS[meta.id] }));

export const widgetById: ReadonlyMap<string, WidgetEntry> = new Map(WidgetRegistry.map((w) => [w.id, w]));
