'use client';
// The dashboard's twelve-column grid: it places one cell per layout item at its width and, while
// the layout is edited, gives each cell its toolbar (move, remove, width) and dragging to reorder. What
// a cell draws comes from the caller; the grid knows only the layout and the widgets' titles.
import { Component, useEffect, useState, type PointerEvent, type ReactNode } from 'react';
import type { DashboardLayoutItem, WidgetId, WidgetSpan } from '@/domain';
import { EmptyState, Icon } from '@/kit';
import { classNames } from '@/kit/format';
import {
  cellClasses,
  moveWidget,
  removeWidget,
  setWidgetSpan,
  widgetMeta,
  WIDTH_CHOICES,
} from '../shared/dashboardLayout';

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

/** The cell index under a point of the window, or null off every cell. */
function cellIndexAt(x: number, y: number): number | null {
  const cell = document.elementFromPoint(x, y)?.closest<HTMLElement>('[data-widget-index]');
  return cell ? Number(cell.dataset.widgetIndex) : null;
}

export function DashboardGrid({ layout, editing, onChange, drawWidget }: DashboardGridProps) {
  // The dragged cell and the cell under the pointer. Dragging follows the pointer itself (press,
  // move, release), which every engine and input device delivers alike; the arrow buttons do the
  // same from the keyboard.
  const [drag, setDrag] = useState<{ from: number; over: number } | null>(null);

  // A drag does not outlive the editor (a switch of account closes it).
  useEffect(() => {
    if (!editing) setDrag(null);
  }, [editing]);

  const dragProps = (i: number) =>
    editing
      ? {
          onPointerDown: (event: PointerEvent<HTMLDivElement>) => {
            if (event.button !== 0 || (event.target as Element).closest('button')) return;
            event.preventDefault();
            event.currentTarget.setPointerCapture?.(event.pointerId);
            setDrag({ from: i, over: i });
          },
          onPointerMove: (event: PointerEvent<HTMLDivElement>) => {
            if (!drag) return;
            const over = cellIndexAt(event.clientX, event.clientY);
            if (over !== null && over !== drag.over) setDrag({ ...drag, over });
          },
          onPointerUp: (event: PointerEvent<HTMLDivElement>) => {
            if (!drag) return;
            const over = cellIndexAt(event.clientX, event.clientY) ?? drag.over;
            setDrag(null);
            if (over !== drag.from) onChange(moveWidget(layout, drag.from, over));
          },
          onPointerCancel: () => setDrag(null),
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
              editing && 'touch-none select-none',
              editing && drag?.from === i && 'opacity-40',
              editing && drag && drag.over === i && drag.from !== i && 'outline outline-1 outline-primary',
            )}
            data-tour={`widget-${it.id}`}
            data-widget={it.id}
            data-widget-index={i}
            data-span={it.span}
            {...dragProps(i)}
          >
            {editing && (
              <div
                className="cut-sm cursor-grab bg-surface-container-high flex flex-col gap-1 px-space-sm py-1 mb-1 font-label-micro text-label-micro"
                role="toolbar"
                aria-label={`${title} widget`}
              >
                <div className="flex items-center gap-space-sm">
                  <Icon name="drag_indicator" size={14} className="text-outline" />
                  <span className="font-bold uppercase mr-auto">{title}</span>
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
                <div className="flex items-center gap-1">
                  {WIDTH_CHOICES.map((choice) => {
                    const on = it.span === choice.span;
                    return (
                      <button
                        key={choice.span}
                        type="button"
                        title={`Width ${choice.label}`}
                        aria-label={`Width ${choice.label}`}
                        aria-pressed={on}
                        className={classNames(
                          'flex flex-col items-center gap-0.5 px-1.5 pt-0.5 pb-1 rounded',
                          on ? 'bg-primary text-on-primary font-bold' : 'text-on-surface-variant hover:text-on-surface',
                        )}
                        onClick={() => onChange(setWidgetSpan(layout, i, choice.span as WidgetSpan))}
                      >
                        <span className="text-[12px] leading-none">{choice.label}</span>
                        {/* The share of the row drawn to scale, so that ¼ and ½ tell apart at a glance. */}
                        <span className="flex w-6 h-[3px]" aria-hidden="true">
                          <span className="bg-current" style={{ width: `${(choice.span / 12) * 100}%` }} />
                          <span className="flex-1 bg-current opacity-25" />
                        </span>
                      </button>
                    );
                  })}
                </div>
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
