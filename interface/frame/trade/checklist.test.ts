import { describe, expect, it } from 'vitest';
import { defaultChecklist, smartMoneyChecklist, type ChecklistItem } from '../../domain';
import { checklistKeyLabel, checklistRows, checklistScore, emptyChecklist } from './checklist';
import { unreadable } from '../../kit/TextField';
import { tagLabel } from './parts';

const items = smartMoneyChecklist.map((i) => ({ ...i })) as ChecklistItem[];

describe('checklist answers', () => {
  it('starts with no bias, the session as given and every check unticked', () => {
    expect(emptyChecklist(items)).toEqual({
      h1_bias: null,
      inside_session: false,
      sweep: false,
      bos: false,
      fvg: false,
    });
    expect(emptyChecklist(items, true).inside_session).toBe(true);
  });

  it.each([
    ['fresh', emptyChecklist(items), 0],
    ['fresh inside a session', emptyChecklist(items, true), 1],
    ['bias chosen and two checks', { ...emptyChecklist(items), h1_bias: 'range', sweep: true, fvg: true }, 3],
    ['missing', null, 0],
  ])('scores %s', (_name, value, ticked) => {
    expect(checklistScore(value, items)).toEqual({ ticked, total: 5 });
  });
});

describe('stored checklist rows', () => {
  const configured = defaultChecklist.map((i) => ({ ...i })) as ChecklistItem[];
  it('shows configured items, then keys no longer configured', () => {
    const rows = checklistRows(
      { h1_bias: null, inside_session: true, setup_valid: false, sweep: true, note: 'x' },
      configured,
    );
    expect(rows.map((r) => [r.label, r.ticked])).toEqual([
      ['Higher-timeframe bias: not set', false],
      ['Inside my session window', true],
      ['Setup matches my rules', false],
      ['Risk within my plan', false],
      ['Sweep', true],
    ]);
  });
  it('shows a chosen bias in capitals and skips disabled items without an answer', () => {
    const withDisabled = configured.map((i) => (i.key === 'risk_ok' ? { ...i, enabled: false } : i));
    expect(checklistRows({ h1_bias: 'bull' }, withDisabled).map((r) => r.label)).toEqual([
      'Higher-timeframe bias: BULL',
      'Inside my session window',
      'Setup matches my rules',
    ]);
  });
  it.each([
    ['fvg', 'Fvg'],
    ['setup_valid', 'Setup valid'],
  ])('labels the key %s as %s', (key, label) => {
    expect(checklistKeyLabel(key)).toBe(label);
  });
});

describe('small texts', () => {
  it.each([
    ['moved stop', '[Moved Stop]'],
    ['off-setup', '[Off-Setup]'],
    ['oversized', '[Oversized]'],
  ])('tag %s reads %s', (tag, label) => {
    expect(tagLabel(tag)).toBe(label);
  });
  it.each([
    ['', false],
    ['1,234.5', false],
    ['abc', true],
    ['1.2.3', true],
  ])('%j unreadable: %s', (text, bad) => {
    expect(unreadable(text)).toBe(bad);
  });
});
