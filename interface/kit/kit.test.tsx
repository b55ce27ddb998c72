// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  Chip,
  DirectionBadge,
  Icon,
  Metric,
  ProgressBar,
  ResultBadge,
  Segmented,
  SelectField,
  Switch,
  TextField,
  YesNo,
  progressShare,
} from '.';

afterEach(cleanup);

describe('ProgressBar', () => {
  it.each([
    [0.5, 0.5],
    [-1, 0],
    [1.7, 1],
    [Number.NaN, 0],
    [Number.POSITIVE_INFINITY, 0],
  ])('value %s fills %s', (value, share) => {
    expect(progressShare(value)).toBe(share);
  });

  it('gives the fill a glow in its own colour', () => {
    const view = render(<ProgressBar value={0.25} tone="bg-tertiary-container" />).container;
    const fill = view.firstElementChild!.firstElementChild as HTMLElement;
    expect(fill.style.width).toBe('25%');
    expect(fill.className).toContain('bg-tertiary-container');
    expect(fill.className).toContain('text-tertiary-container');
  });
});

describe('Metric', () => {
  it('draws label, value with its suffix, then the sub line, in the display type by default', () => {
    const { container } = render(<Metric label="Win rate" value="55.0%" suffix="(11/20)" sub="Profit factor 1.40" />);
    const tile = container.firstElementChild as HTMLElement;
    expect([...tile.children].map((c) => c.textContent)).toEqual(['Win rate', '55.0%(11/20)', 'Profit factor 1.40']);
    expect(screen.getByText('55.0%').className).toBe(
      'font-metric-display text-metric-display font-bold text-on-surface',
    );
    expect(screen.getByText('Profit factor 1.40').className).toContain('text-outline');
    expect(tile.getAttribute('role')).toBeNull();
  });

  it("serves the pages' tiles: a named group, a slot beside the label, a bar before the sub line", () => {
    render(
      <Metric
        label="Trading days"
        value="3W / 1L"
        right={<span>75% win</span>}
        sub="1 breakeven day"
        subClass="text-secondary"
        valueFont="font-metric-large text-metric-large"
        className="panel gap-1"
        groupLabel="Trading days"
      >
        <div data-testid="bar" />
      </Metric>,
    );
    const tile = screen.getByRole('group', { name: 'Trading days' });
    expect(tile.className).toBe('flex flex-col panel gap-1');
    const [labelRow, valueRow, bar, sub] = [...tile.children];
    expect([labelRow.children[0].textContent, labelRow.children[1].textContent]).toEqual(['Trading days', '75% win']);
    expect(valueRow.firstElementChild!.className).toBe('font-metric-large text-metric-large font-bold text-on-surface');
    expect(bar.getAttribute('data-testid')).toBe('bar');
    expect(sub.textContent).toBe('1 breakeven day');
    expect(sub.className).toContain('text-secondary');
    expect(sub.className).not.toContain('text-outline');
  });
});

describe('Segmented', () => {
  it('shows the options that are not hidden and reports every click, also on the selected one', () => {
    const onChange = vi.fn();
    render(
      <Segmented
        options={[
          { value: 'd', label: 'Day' },
          { value: 'w', label: 'Week', hidden: true },
          { value: 'm', label: 'Month' },
        ]}
        value="d"
        onChange={onChange}
        tone={(v) => (v === 'd' ? 'text-secondary' : '')}
      />,
    );
    const tabs = screen.getAllByRole('tab');
    expect(tabs.map((t) => t.textContent)).toEqual(['Day', 'Month']);
    expect(tabs.map((t) => t.getAttribute('aria-selected'))).toEqual(['true', 'false']);
    expect(tabs[0].className).toContain('seg-btn-on');
    expect(tabs[0].className).toContain('text-secondary');
    fireEvent.click(tabs[0]);
    fireEvent.click(tabs[1]);
    expect(onChange.mock.calls).toEqual([['d'], ['m']]);
  });
});

describe('badges and chips', () => {
  it.each([
    ['win', 'WIN'],
    ['loss', 'LOSS'],
    ['breakeven', 'BREAKEVEN'],
    [null, 'OPEN'],
  ] as const)('ResultBadge %s reads %s', (result, label) => {
    render(<ResultBadge result={result} />);
    expect(screen.getByText(label)).toBeTruthy();
  });

  it.each([
    ['long', false, 'BUY'],
    ['short', false, 'SELL'],
    ['long', true, 'BUY / LONG'],
    ['short', true, 'SELL / SHORT'],
  ] as const)('DirectionBadge %s (long=%s) reads %s', (direction, long, text) => {
    const view = render(<DirectionBadge direction={direction} long={long} />).container;
    expect(view.textContent).toBe(text);
  });

  it('an unknown tone adds no colours', () => {
    const view = render(<Chip tone="purple">x</Chip>).container;
    expect(view.firstElementChild!.className).not.toMatch(/\b(bg|text)-(?!\[)/);
  });

  it('an icon is decorative and sized inline', () => {
    const view = render(<Icon name="candlestick_chart" size={20} fill />).container;
    const icon = view.firstElementChild as HTMLElement;
    expect(icon.getAttribute('aria-hidden')).toBe('true');
    expect(icon.className).toBe('msym msym-fill');
    expect(icon.style.fontSize).toBe('20px');
  });
});

describe('YesNo and Switch', () => {
  it.each([
    [true, 'YES'],
    [false, 'NO'],
    [null, null],
  ])('YesNo %s marks %s as chosen', (value, chosen) => {
    render(<YesNo value={value} onChange={() => {}} />);
    const pressed = screen.getAllByRole('button').filter((b) => b.getAttribute('aria-pressed') === 'true');
    expect(pressed.map((b) => b.textContent?.replace('warning', ''))).toEqual(chosen ? [chosen] : []);
  });

  it('YesNo reports the answer clicked', () => {
    const onChange = vi.fn();
    render(<YesNo value={null} onChange={onChange} yes="Followed" no="Broke" />);
    fireEvent.click(screen.getByText('Broke'));
    fireEvent.click(screen.getByText('Followed'));
    expect(onChange.mock.calls).toEqual([[false], [true]]);
  });

  it.each([true, false])('Switch at %s asks for the opposite', (checked) => {
    const onChange = vi.fn();
    render(<Switch checked={checked} onChange={onChange} label="Enabled" />);
    const control = screen.getByRole('switch');
    expect(control.getAttribute('aria-checked')).toBe(String(checked));
    fireEvent.click(control);
    expect(onChange).toHaveBeenCalledWith(!checked);
  });
});

describe('TextField and SelectField', () => {
  it.each([
    ['a text box', {}, 'INPUT', 'field', '2000'],
    ['a text area', { rows: 3 }, 'TEXTAREA', 'field-area', '2000'],
    ['a date-time box', { type: 'datetime-local' as const }, 'INPUT', 'field', '2024-03-05T10:00'],
    ['a decimal box', { type: 'decimal' as const }, 'INPUT', 'field', '2000'],
    ['a box whose label is not drawn', { hideLabel: true }, 'INPUT', 'field', '2000'],
  ])('%s is named by its label and carries the field look', (_name, props, tag, look, typed) => {
    const onChange = vi.fn();
    render(<TextField label="Entry" value="" onChange={onChange} inputClass="w-full" {...props} />);
    const box = screen.getByLabelText('Entry');
    expect(box.tagName).toBe(tag);
    expect(box.className.split(' ')).toEqual(expect.arrayContaining([look, 'w-full']));
    fireEvent.change(box, { target: { value: typed } });
    expect(onChange).toHaveBeenCalledWith(typed);
  });

  it('keeps a badge out of the name and flags decimal text that is not a number', () => {
    render(<TextField type="decimal" label="Stop" badge={<b>MANDATORY</b>} value="12x" onChange={() => {}} />);
    const box = screen.getByLabelText('Stop');
    expect(box.getAttribute('aria-invalid')).toBe('true');
    expect(screen.getByRole('alert').textContent).toBe('Not a number');
  });

  it('a select reports the chosen value', () => {
    const onChange = vi.fn();
    render(
      <SelectField label="Firm" value="a" onChange={onChange}>
        <option value="a">A</option>
        <option value="b">B</option>
      </SelectField>,
    );
    fireEvent.change(screen.getByLabelText('Firm'), { target: { value: 'b' } });
    expect(onChange).toHaveBeenCalledWith('b');
  });
});

describe("Metric on the frame's tiles", () => {
  it('keeps an empty sub line only when asked, so that tiles in a row line up', () => {
    const { container, rerender } = render(<Metric label="Stop distance" value="—" sub="" />);
    expect(container.firstElementChild!.children).toHaveLength(2);
    rerender(<Metric label="Stop distance" value="—" sub="" keepSub className="cut-sm p-3" />);
    const tile = container.firstElementChild!;
    expect(tile.children).toHaveLength(3);
    expect(tile.className).toContain('cut-sm p-3');
  });

  it('draws the value large and bold, or at the text size when compact', () => {
    const value = (compact: boolean) => {
      cleanup();
      render(<Metric label="Risk" value="-$10.00" valueClass="text-tertiary-container" compact={compact} />);
      return screen.getByText('-$10.00').className;
    };
    expect(value(false)).toBe('font-metric-display text-metric-display font-bold text-tertiary-container');
    expect(value(true)).toBe('font-metric-display text-tertiary-container');
  });
});
