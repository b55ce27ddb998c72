'use client';
// The dashboard's twelve-column grid: it places one cell per layout item at its width and, while
// the layout is edited, gives each cell its toolbar (width, move, remove) and drag and drop. What
// a cell draws comes from the caller; the grid knows only the layout and the widgets' titles.
import { Component, useEffect, useState, type DragEvent, type ReactNode } from 'react';
import type { DashboardLayoutItem, WidgetId, WidgetSpan } from '@/domain';
import { EmptyState, Icon } from '@/frame/kit';
import { classNames } from '@/frame/format';
import { cellClasses, moveWidget, removeWidget, setWidgetSpan, widgetMeta, WIDTH_CHOICES } from './layout';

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

export interface DashboardGridProps {
  layout: readonly DashboardLayoutItem[];
  /** While true, cells carry their toolbars and can be dragged; widgets are inert. */
  editing: boolean;
  /** The edited layout after a width, move, removal or drop. */
  onChange: (layout: DashboardLayoutItem[]) => void;
  drawWidget: (id: WidgetId) => ReactNode;
}

export function DashboardGrid({ layout, editing, onChange, drawWidget }: DashboardGridProps) {
  const [dragIndex, setDragIndex] = useState<number | null>(null);

  // A drag does not outlive the editor (a switch of account closes it).
  useEffect(() => {
    if (!editing) setDragIndex(null);
  }, [editing]);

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
            if (dragIndex !== null) onChange(moveWidget(layout, dragIndex, i));
            setDragIndex(null);
          },
          onDragEnd: () => setDragIndex(null),
        }
      : {};

  return (
    <div className={classNames('grid grid-cols-12 gap-space-lg', !editing && 'stagger')}>
      {layout.map((it, i) => {
        const title = widgetMeta(it.id)?.title ?? it.id;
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
                aria-label={`${title} widget`}
              >
                <Icon name="drag_indicator" size={14} className="text-outline" />
                <span className="font-bold uppercase mr-auto">{title}</span>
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
                    onClick={() => onChange(setWidgetSpan(layout, i, choice.span as WidgetSpan))}
                  >
                    {choice.label}
                  </button>
                ))}
                <button
                  type="button"
                  title={`Move ${title} up`}
                  aria-label={`Move ${title} up`}
                  disabled={i === 0}
                  className="disabled:opacity-30"
                  onClick={() => onChange(moveWidget(layout, i, i - 1))}
                >
                  <Icon name="arrow_back" size={14} />
                </button>
                <button
                  type="button"
                  title={`Move ${title} down`}
                  aria-label={`Move ${title} down`}
                  disabled={i === layout.length - 1}
                  className="disabled:opacity-30"
                  onClick={() => onChange(moveWidget(layout, i, i + 1))}
                >
                  <Icon name="arrow_forward" size={14} />
                </button>
                <button
                  type="button"
                  title={`Remove ${title}`}
                  aria-label={`Remove ${title}`}
                  onClick={() => onChange(removeWidget(layout, i))}
                >
                  <Icon name="close" size={14} />
                </button>
              </div>
            )}
            <div
              className={classNames('flex-1 flex flex-col [&>*]:flex-1', editing && 'pointer-events-none select-none')}
              inert={editing || undefined}
            >
              <WidgetBoundary title={title}>{drawWidget(it.id)}</WidgetBoundary>
            </div>
          </div>
        );
      })}
    </div>
  );
}
