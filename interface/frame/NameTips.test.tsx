// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { Icon } from '../kit/Icon';
import { NameTips } from './NameTips';
import { placeTip, tipNameOf } from './nameTips';

afterEach(cleanup);

const tip = () => document.querySelector('[data-name-tip]');

describe('which controls get a name tip', () => {
  it.each([
    [
      'an icon with a label',
      <button aria-label="Delete trade">
        <Icon name="delete" />
      </button>,
      'Delete trade',
    ],
    [
      'an icon with a tooltip only',
      <button title="Lot Calculator">
        <Icon name="calculate" />
      </button>,
      'Lot Calculator',
    ],
    [
      'an icon and a key cap',
      <button title="Quick Reference (F1)">
        <Icon name="bookmark" />
        <span className="kbd">F1</span>
      </button>,
      'Quick Reference (F1)',
    ],
    [
      'a button with its own text',
      <button title="Open a trade">
        <Icon name="add" /> Trade
      </button>,
      null,
    ],
    [
      'an icon with no name at all',
      <button>
        <Icon name="close" />
      </button>,
      null,
    ],
    [
      'a control that opted out',
      <button aria-label="Close" data-name-tip="off">
        <Icon name="close" />
      </button>,
      null,
    ],
  ])('%s', (_, element, expected) => {
    render(element);
    expect(tipNameOf(screen.getByRole('button'))).toBe(expected);
  });
});

describe('placing the tip', () => {
  const view = { width: 1200, height: 720 };
  const tipBox = { width: 100, height: 20 };

  it('centres it under the control, kept inside the window, or above near the foot', () => {
    expect(placeTip({ left: 500, right: 540, top: 10, bottom: 46 }, tipBox, view)).toEqual({
      left: 470,
      top: 52,
      above: false,
    });
    expect(placeTip({ left: 1170, right: 1196, top: 10, bottom: 46 }, tipBox, view).left).toBe(1096);
    expect(placeTip({ left: 0, right: 20, top: 10, bottom: 46 }, tipBox, view).left).toBe(4);
    expect(placeTip({ left: 500, right: 540, top: 690, bottom: 716 }, tipBox, view)).toEqual({
      left: 470,
      top: 664,
      above: true,
    });
  });
});

describe('NameTips', () => {
  it('shows the name on hover while holding back the native tooltip, and hides it on a press', () => {
    render(
      <>
        <NameTips />
        <button title="Lot Calculator">
          <Icon name="calculate" />
        </button>
      </>,
    );
    const button = screen.getByRole('button');
    act(() => {
      fireEvent.pointerOver(button);
    });
    expect(tip()?.textContent).toBe('Lot Calculator');
    expect(button.hasAttribute('title')).toBe(false);
    act(() => {
      fireEvent.pointerDown(button);
    });
    expect(tip()).toBeNull();
    expect(button.getAttribute('title')).toBe('Lot Calculator');
  });

  it('shows nothing for a button that carries its own text', () => {
    render(
      <>
        <NameTips />
        <button title="Open a trade">Trade</button>
      </>,
    );
    act(() => {
      fireEvent.pointerOver(screen.getByRole('button'));
    });
    expect(tip()).toBeNull();
  });
});
