'use client';
// The dashboard in three parts: the grid (DashboardGrid) places cells from a saved layout and
// knows nothing of what they draw; this registry names each widget and how it is drawn
// (titles, icons and default widths live in layout.ts, pure); the widgets themselves are one
// file each under widgets/, the rule cards sharing widgets/RuleCard.tsx.
import type { ReactNode } from 'react';
import type { Account, AccountStatus, Trade, WidgetId } from '@/domain';
import { WIDGETS, type WidgetMeta } from '../shared/dashboardLayout';
import { ConsistencyWidget } from './widgets/ConsistencyWidget';
import { DailyLossWidget } from './widgets/DailyLossWidget';
import { DrawdownWidget } from './widgets/DrawdownWidget';
import { EquityPanel } from './widgets/EquityPanel';
import { FirmRulesWidget } from './widgets/FirmRulesWidget';
import { GateWidget } from './widgets/GateWidget';
import { OpenPositionsWidget } from './widgets/OpenPositionsWidget';
import { ProfitCeilingWidget } from './widgets/ProfitCeilingWidget';
import { ProfitTargetWidget } from './widgets/ProfitTargetWidget';
import { QuickStatsWidget } from './widgets/QuickStatsWidget';
import { ValidDaysWidget } from './widgets/ValidDaysWidget';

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
