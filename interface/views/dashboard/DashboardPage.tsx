'use client';
import { useEffect, useState } from 'react';
import { sameStatus, type DashboardLayoutItem } from '@/domain';
import { Icon } from '@/kit';
import { useTicking } from '@/kit/hooks';
import { useToast } from '@/frame/toast';
import { NoAccountOnboarding } from '@/frame/NoAccountOnboarding';
import { useTourAutoStart } from '@/frame/tours/TourProvider';
import { accountStatusOf } from '@/storage/accountStatus';
import { errorMessage } from '@/storage/errors';
import { useAccountTrades, useData } from '@/storage/DataProvider';
import { DashboardGrid } from './DashboardGrid';
import { addableWidgets, addWidget, defaultLayout, shownLayout, withAccountLayout } from '../shared/dashboardLayout';
import { widgetById, type DashboardWidgetProps } from './registry';
import { useJournalActions } from '@/frame/journalActions';

/**
 * The account status snapshot is looked at again every 30 s and drawn again only when it says
 * something new; widgets with a countdown tick on their own.
 */
const SNAPSHOT_INTERVAL = 30_000;

export function DashboardPage() {
  const { activeAccount: acc, data } = useData();
  const actions = useJournalActions();
  const toast = useToast();
  const trades = useAccountTrades(acc?.id);
  const [draft, setDraft] = useState<DashboardLayoutItem[] | null>(null);
  const [saving, setSaving] = useState(false);

  useTourAutoStart('dashboard', !!acc && draft === null);

  // The editor belongs to one account: switching accounts leaves it.
  useEffect(() => {
    setDraft(null);
  }, [acc?.id]);

  const m = useTicking((now) => (acc ? accountStatusOf(acc, trades, now) : null), [acc, trades], {
    interval: SNAPSHOT_INTERVAL,
    same: sameStatus,
  });

  if (!acc || !m) return <NoAccountOnboarding />;

  const editing = draft !== null;
  const layout = shownLayout(acc, data.settings, draft);
  const addable = editing ? addableWidgets(acc, layout) : [];
  const props: DashboardWidgetProps = { acc, m, trades };

  const saveLayout = async () => {
    if (!draft) return;
    setSaving(true);
    try {
      await actions.updateSettings({
        dashboard_layouts: withAccountLayout(data.settings.dashboard_layouts, acc.id, draft),
      });
      setDraft(null);
      toast('Dashboard saved');
    } catch (failure) {
      toast(errorMessage(failure), 'err');
    } finally {
      setSaving(false);
    }
  };

  return (
    <div className="flex flex-col gap-space-lg" data-testid="dashboard">
      <div className="flex flex-wrap items-center justify-end gap-space-md">
        {editing ? (
          <>
            <span className="font-label-data text-label-data text-on-surface-variant mr-auto">
              Drag widgets to reorder · pick a width · ✕ removes · changes apply to {acc.name}
            </span>
            <button type="button" className="btn-ghost" onClick={() => setDraft(defaultLayout(acc))}>
              <Icon name="restart_alt" size={16} />
              Reset to default
            </button>
            <button type="button" className="btn-ghost" onClick={() => setDraft(null)}>
              Cancel
            </button>
            <button type="button" className="btn-primary" disabled={saving} onClick={() => void saveLayout()}>
              <Icon name="save" size={16} />
              Save layout
            </button>
          </>
        ) : (
          <button type="button" className="btn-ghost" data-tour="customize" onClick={() => setDraft(layout)}>
            <Icon name="dashboard_customize" size={16} />
            Customize
          </button>
        )}
      </div>

      {editing && addable.length > 0 && (
        <div className="panel p-space-md flex flex-col gap-space-sm" data-testid="add-widget">
          <div className="eyebrow">Add a widget</div>
          <div className="flex flex-wrap gap-space-sm">
            {addable.map((w) => (
              <button
                key={w.id}
                type="button"
                className="btn-ghost"
                title={w.description}
                onClick={() => setDraft(addWidget(layout, w.id))}
              >
                <Icon name={w.icon} size={16} />
                {w.title}
                <Icon name="add" size={14} />
              </button>
            ))}
          </div>
        </div>
      )}

      <DashboardGrid
        layout={layout}
        editing={editing}
        onChange={setDraft}
        drawWidget={(id) => widgetById.get(id)!.render(props)}
      />

      {layout.length === 0 && (
        <div
          className="panel p-space-lg text-center font-body-dense text-body-dense text-on-surface-variant"
          data-testid="empty-dashboard"
        >
          The dashboard is empty. Click <b>Customize</b> and add widgets.
        </div>
      )}
    </div>
  );
}
