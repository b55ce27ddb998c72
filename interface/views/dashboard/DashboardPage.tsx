'use client';
import { Component, useEffect, useMemo, useState, type DragEvent, type ReactNode } from 'react';
import { accountStatus, type DashboardLayoutItem, type WidgetSpan } from '@/domain';
import { EmptyState, Icon } from '@/frame/kit';
import { classNames } from '@/frame/format';
import { useNow } from '@/frame/hooks';
import { useToast } from '@/frame/toast';
import { NoAccountOnboarding } from '@/frame/NoAccountOnboarding';
import { useTourAutoStart } from '@/frame/tours/TourProvider';
import { errorMessage } from '@/storage/errors';
import { useAccountTrades, useData } from '@/storage/DataProvider';
import {
  addableWidgets,
  addWidget,
  cellClasses,
  defaultLayout,
  moveWidget,
  removeWidget,
  setWidgetSpan,
  shownLayout,
  WIDTH_CHOICES,
  withAccountLayout,
} from './layout';
import { widgetById, type DashboardWidgetProps } from './registry';
import { useJournalActions } from '@/frame/journalActions';

/** The account status snapshot renews every 30 s; widgets with a countdown tick on their own. */
const SNAPSHOT_INTERVAL = 30_000;

/** A widget that fails to draw shows a plain notice instead of taking the dashboard down with it. */
class WidgetBoundary extends Component<{ title: string; children: ReactNode }, { failed: boolean }> {
  state = { failed: false };
  static getDerivedStateFromError() {
    return { failed: true };
  }
  render() {
    if (this.state.failed) {
      return (
        <div className="panel p-space-md">
          <EmptyState
            icon="error"
            title={this.props.title}
            text="This widget could not be drawn from the current data."
          />
        </div>
      );
    }
    return this.props.children;
  }
}

export function DashboardPage() {
  const { activeAccount: acc, data } = useData();
  const actions = useJournalActions();
  const toast = useToast();
  const trades = useAccountTrades(acc?.id);
  const now = useNow(SNAPSHOT_INTERVAL);
  const [draft, setDraft] = useState<DashboardLayoutItem[] | null>(null);
  const [dragIndex, setDragIndex] = useState<number | null>(null);
  const [saving, setSaving] = useState(false);

  useTourAutoStart('dashboard', !!acc && draft === null);

  // The editor belongs to one account: switching accounts leaves it.
  useEffect(() => {
    setDraft(null);
    setDragIndex(null);
  }, [acc?.id]);

  const m = useMemo(() => (acc ? accountStatus(acc, trades, now) : null), [acc, trades, now]);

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

  const dragProps = (i: number) =>
    editing
      ? {
          draggable: true,
          onDragStart: (event: DragEvent) => {
            event.dataTransfer.effectAllowed = 'move';
            event.dataTransfer.setData('text/plain', String(i));
            setDragIndex(i);
          },
          onDragOver: (event: DragEvent) => {
            event.preventDefault();
            event.dataTransfer.dropEffect = 'move';
          },
          onDrop: (event: DragEvent) => {
            event.preventDefault();
            if (dragIndex !== null) setDraft(moveWidget(layout, dragIndex, i));
            setDragIndex(null);
          },
          onDragEnd: () => setDragIndex(null),
        }
      : {};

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

      <div className={classNames('grid grid-cols-12 gap-space-lg', !editing && 'stagger')}>
        {layout.map((it, i) => {
          const entry = widgetById.get(it.id)!;
          return (
            <div
              key={it.id}
              className={classNames(
                cellClasses(it.span),
                'flex flex-col min-w-0',
                editing && dragIndex === i && 'opacity-40',
              )}
              data-tour={`widget-${it.id}`}
              data-widget={it.id}
              data-span={it.span}
              {...dragProps(i)}
            >
              {editing && (
                <div
                  className="cut-sm cursor-grab bg-surface-container-high flex flex-wrap items-center gap-space-sm px-space-sm py-1 mb-1 font-label-micro text-label-micro"
                  role="toolbar"
                  aria-label={`${entry.title} widget`}
                >
                  <Icon name="drag_indicator" size={14} className="text-outline" />
                  <span className="font-bold uppercase mr-auto">{entry.title}</span>
                  {WIDTH_CHOICES.map((choice) => (
                    <button
                      key={choice.span}
                      type="button"
                      title={`Width ${choice.label}`}
                      aria-label={`Width ${choice.label}`}
                      aria-pressed={it.span === choice.span}
                      className={classNames(
                        'px-1.5 py-0.5 rounded',
                        it.span === choice.span
                          ? 'bg-primary text-on-primary font-bold'
                          : 'text-on-surface-variant hover:text-on-surface',
                      )}
                      onClick={() => setDraft(setWidgetSpan(layout, i, choice.span as WidgetSpan))}
                    >
                      {choice.label}
                    </button>
                  ))}
                  <button
                    type="button"
                    title={`Move ${entry.title} up`}
                    aria-label={`Move ${entry.title} up`}
                    disabled={i === 0}
                    className="disabled:opacity-30"
                    onClick={() => setDraft(moveWidget(layout, i, i - 1))}
                  >
                    <Icon name="arrow_back" size={14} />
                  </button>
                  <button
                    type="button"
                    title={`Move ${entry.title} down`}
                    aria-label={`Move ${entry.title} down`}
                    disabled={i === layout.length - 1}
                    className="disabled:opacity-30"
                    onClick={() => setDraft(moveWidget(layout, i, i + 1))}
                  >
                    <Icon name="arrow_forward" size={14} />
                  </button>
                  <button
                    type="button"
                    title={`Remove ${entry.title}`}
                    aria-label={`Remove ${entry.title}`}
                    onClick={() => setDraft(removeWidget(layout, i))}
                  >
                    <Icon name="close" size={14} />
                  </button>
                </div>
              )}
              <div
                className={classNames(
                  'flex-1 flex flex-col [&>*]:flex-1',
                  editing && 'pointer-events-none select-none',
                )}
                inert={editing || undefined}
              >
                <WidgetBoundary title={entry.title}>{entry.render(props)}</WidgetBoundary>
              </div>
            </div>
          );
        })}
      </div>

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
